import QtQuick
import Gearframe.Ui

// The strip of front clips: a header "Videos (n)" with chevrons past three clips, then one row
// of cards in library order, scrolling sideways.
Rectangle {
    id: list
    required property Workspace workspace
    implicitHeight: 12 + header.height + 8 + strip.height + 12
    radius: 12
    color: Theme.surfaceTranslucent
    border.color: Theme.border

    Item {
        id: header
        x: 12; y: 12
        width: parent.width - 24
        height: 24
        Text {
            objectName: "clipListTitle"
            anchors.verticalCenter: parent.verticalCenter
            text: "Videos (" + list.workspace.videoCount + ")"
            color: Theme.textMuted
            font.pixelSize: 12
            font.weight: Font.DemiBold
            font.capitalization: Font.AllUppercase
            font.letterSpacing: 1.2
        }
        Row {
            objectName: "clipListChevrons"
            anchors.right: parent.right
            spacing: 4
            visible: list.workspace.videoCount > 3
            Repeater {
                model: [-1, 1]
                delegate: Rectangle {
                    required property int modelData
                    objectName: modelData < 0 ? "scrollLeft" : "scrollRight"
                    width: 24; height: 24; radius: 6
                    color: chevronMouse.containsMouse ? Theme.borderStrong : Theme.border
                    Image {
                        anchors.centerIn: parent
                        width: 14; height: 14; sourceSize: Qt.size(28, 28)
                        source: modelData < 0 ? "icons/chevron-left.svg" : "icons/chevron-right.svg"
                    }
                    MouseArea {
                        id: chevronMouse
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: strip.scrollBy(160 * modelData)
                    }
                }
            }
        }
    }

    ListView {
        id: strip
        objectName: "clipStrip"
        x: 12
        y: header.y + header.height + 8
        width: parent.width - 24
        height: 81 + 38
        orientation: ListView.Horizontal
        spacing: 8
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: list.workspace.clips

        function scrollBy(dx) {
            const limit = Math.max(0, contentWidth - width)
            scroller.to = Math.max(0, Math.min(limit, contentX + dx))
            scroller.restart()
        }
        NumberAnimation { id: scroller; target: strip; property: "contentX"; duration: 250; easing.type: Easing.OutCubic }

        delegate: ClipCard {
            onSelect: list.workspace.selectClip(clipId)
            onRemove: list.workspace.removeClip(clipId)
        }
    }
}
