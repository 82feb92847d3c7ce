import QtQuick
import Gearframe.Ui

// One switch row: the 36 × 20 track with its sliding knob, then the icon and the label. A click
// on the track reports the opposite of `checked`; the switch keeps no state of its own.
Item {
    id: toggle
    property string label
    property string icon
    property bool checked
    property color color: Theme.accent
    signal change(bool value)

    implicitWidth: row.implicitWidth
    implicitHeight: 20

    MouseArea {
        id: rowMouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
    }

    Row {
        id: row
        spacing: 10
        Rectangle {
            id: track
            objectName: "switchTrack"
            width: 36; height: 20; radius: 10
            color: toggle.checked ? toggle.color : Theme.borderStrong
            Behavior on color { ColorAnimation { duration: 150 } }
            Rectangle {
                id: knob
                y: 2
                x: toggle.checked ? 18 : 2
                width: 16; height: 16; radius: 8
                color: "white"
                Behavior on x { NumberAnimation { duration: 150 } }
                // A slight shadow under the knob.
                Rectangle { z: -1; anchors.fill: parent; anchors.topMargin: 1; anchors.bottomMargin: -1; radius: 8; color: Qt.rgba(0, 0, 0, 0.25) }
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: toggle.change(!toggle.checked)
            }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: toggle.icon
            font.family: Theme.emojiFamily
            font.pixelSize: 13
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: toggle.label
            color: rowMouse.containsMouse ? "white" : Theme.textBody
            font.pixelSize: 14
        }
    }
}
