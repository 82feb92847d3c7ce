import QtQuick
import Gearframe.Ui
import QtQuick.Layouts

// Under the player: play/pause, position and length, the Sync Offset control and, while a clip
// and a ride are there, Auto Sync.
Rectangle {
    id: controls
    required property Workspace workspace
    implicitHeight: column.implicitHeight + 32
    radius: 12
    color: Theme.surfaceTranslucent
    border.color: Theme.border

    Column {
        id: column
        x: 16; y: 16
        width: parent.width - 32
        spacing: 12

        RowLayout {
            width: parent.width
            spacing: 12
            Rectangle {
                objectName: "playPauseButton"
                property bool playing: controls.workspace.isPlaying
                Layout.preferredWidth: 40
                Layout.preferredHeight: 40
                radius: 8
                color: playMouse.containsMouse ? Theme.accent : Theme.accentStrong
                Image {
                    anchors.centerIn: parent
                    anchors.horizontalCenterOffset: parent.playing ? 0 : 1
                    width: 18; height: 18; sourceSize: Qt.size(36, 36)
                    source: parent.playing ? "icons/pause.svg" : "icons/play.svg"
                }
                MouseArea {
                    id: playMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: controls.workspace.playPause()
                }
            }
            Text {
                objectName: "currentTimeText"
                text: controls.workspace.currentTimeText
                color: Theme.textBody
                font.family: Theme.monoFamily
                font.pixelSize: 12
            }
            TimeSlider {
                objectName: "positionSlider"
                Layout.fillWidth: true
                to: controls.workspace.duration > 0 ? controls.workspace.duration : 100
                value: controls.workspace.currentTime
                onMoved: controls.workspace.seek(value)
            }
            Text {
                objectName: "durationText"
                text: controls.workspace.durationText
                color: Theme.textFaint
                font.family: Theme.monoFamily
                font.pixelSize: 12
            }
        }

        Rectangle { width: parent.width; height: 1; color: Theme.border }
        SyncOffsetControl {
            width: parent.width
            workspace: controls.workspace
        }

        Rectangle { width: parent.width; height: 1; color: Theme.border; visible: controls.workspace.autoSyncAvailable }
        AutoSyncRow {
            visible: controls.workspace.autoSyncAvailable
            workspace: controls.workspace
        }
    }
}
