import QtQuick
import Gearframe.Ui
import QtQuick.Controls

// Sync Offset: steps of 1 and 10 seconds, Reset, and the value that turns into a text field
// when clicked. The workspace does the arithmetic of a typed entry and marks the sync as manual.
Column {
    id: control
    objectName: "syncOffsetControl"
    required property Workspace workspace
    property bool editing: false
    spacing: 6

    Row {
        spacing: 6
        Text {
            width: 80
            anchors.verticalCenter: parent.verticalCenter
            text: "Sync Offset"
            color: Theme.textMuted
            font.pixelSize: 12
        }
        SmallButton { objectName: "syncMinus10"; width: 32; text: "-10"; onClicked: control.workspace.changeSyncOffset(control.workspace.syncOffset - 10) }
        SmallButton { objectName: "syncMinus1"; width: 28; text: "-1"; onClicked: control.workspace.changeSyncOffset(control.workspace.syncOffset - 1) }
        Item {
            width: 80
            height: 28
            Text {
                id: value
                objectName: "syncOffsetValue"
                visible: !control.editing
                anchors.centerIn: parent
                text: control.workspace.syncOffsetText
                color: Theme.accentSoft
                font.family: Theme.monoFamily
                font.pixelSize: 13
                MouseArea {
                    id: valueMouse
                    anchors.fill: parent
                    anchors.margins: -4
                    hoverEnabled: true
                    cursorShape: Qt.IBeamCursor
                    onClicked: control.editing = true
                }
                ToolTip.visible: valueMouse.containsMouse
                ToolTip.delay: 500
                ToolTip.text: "Click to type exact offset"
            }
            TextField {
                id: field
                objectName: "syncOffsetField"
                visible: control.editing
                anchors.fill: parent
                horizontalAlignment: Text.AlignHCenter
                color: Theme.accentSoft
                font.family: Theme.monoFamily
                font.pixelSize: 13
                padding: 2
                background: Rectangle { radius: 4; color: Theme.surface; border.color: Theme.accent }
                onVisibleChanged: if (visible) { text = control.workspace.syncOffsetEditText; forceActiveFocus(); selectAll() }
                // Enter and losing focus both commit; editingFinished covers both, once.
                onEditingFinished: {
                    if (!control.editing)
                        return
                    control.editing = false
                    control.workspace.commitTypedSyncOffset(text)
                }
                Keys.onEscapePressed: control.editing = false
            }
        }
        SmallButton { objectName: "syncPlus1"; width: 28; text: "+1"; onClicked: control.workspace.changeSyncOffset(control.workspace.syncOffset + 1) }
        SmallButton { objectName: "syncPlus10"; width: 32; text: "+10"; onClicked: control.workspace.changeSyncOffset(control.workspace.syncOffset + 10) }
        SmallButton { objectName: "syncReset"; width: 48; text: "Reset"; onClicked: control.workspace.changeSyncOffset(0) }
    }
    Text {
        text: "Click the offset value to type it directly. Positive = telemetry is ahead of video."
        color: Theme.textFaint
        font.pixelSize: 11
        width: parent.width
        wrapMode: Text.Wrap
    }
}
