import QtQuick
import Gearframe.Ui

// One clip of the strip: 16:9 thumbnail, the selection ring and pulsing dot, name and length,
// and a remove button while the pointer is over the card.
Item {
    id: card
    required property string clipId
    required property string name
    required property string url
    required property string durationText
    required property bool selected
    signal select()
    signal remove()

    objectName: "clipCard"
    width: 144
    height: 81 + 38

    // The soft orange glow round the selected card.
    Rectangle {
        anchors.fill: parent
        anchors.margins: -4
        radius: 12
        visible: card.selected
        color: Qt.rgba(249 / 255, 115 / 255, 22 / 255, 0.15)
    }

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: 8
        color: Theme.surface
        clip: true

        Rectangle {
            id: thumbBox
            width: parent.width
            height: 81
            color: Theme.border
            ClipThumbnail {
                anchors.fill: parent
                source: card.url
            }
        }
        Column {
            anchors { left: parent.left; right: parent.right; top: thumbBox.bottom; margins: 8; topMargin: 6 }
            spacing: 2
            Text {
                objectName: "clipName"
                width: parent.width
                text: card.name
                elide: Text.ElideRight
                color: Theme.textBody
                font.pixelSize: 11
                font.weight: Font.Medium
            }
            Text {
                objectName: "clipDuration"
                visible: card.durationText !== ""
                text: card.durationText
                color: Theme.textFaint
                font.family: Theme.monoFamily
                font.pixelSize: 10
            }
        }
    }

    // The ring: 2 px orange when selected, else 1 px grey that lightens under the pointer.
    Rectangle {
        anchors.fill: parent
        radius: 8
        color: "transparent"
        border.width: card.selected ? 2 : 1
        border.color: card.selected ? Theme.accent : (mouse.containsMouse ? Theme.textFaint : Theme.borderStrong)
    }

    Rectangle {
        objectName: "selectedDot"
        visible: card.selected
        x: 4; y: 4
        width: 8; height: 8; radius: 4
        color: Theme.accent
        SequentialAnimation on opacity {
            running: card.selected
            loops: Animation.Infinite
            NumberAnimation { to: 0.4; duration: 1000; easing.type: Easing.InOutSine }
            NumberAnimation { to: 1.0; duration: 1000; easing.type: Easing.InOutSine }
        }
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: card.select()
    }

    Rectangle {
        objectName: "removeButton"
        visible: mouse.containsMouse || removeMouse.containsMouse
        anchors { top: parent.top; right: parent.right; margins: 4 }
        width: 20; height: 20; radius: 10
        color: removeMouse.containsMouse ? Theme.accentDeep : Qt.rgba(0, 0, 0, 0.7)
        Image { anchors.centerIn: parent; width: 12; height: 12; sourceSize: Qt.size(24, 24); source: "icons/x.svg" }
        MouseArea {
            id: removeMouse
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: card.remove()
        }
    }
}
