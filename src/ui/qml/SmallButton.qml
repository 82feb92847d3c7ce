import QtQuick
import Gearframe.Ui

// The Sync Offset control's small grey buttons.
Rectangle {
    id: button
    property alias text: label.text
    signal clicked()
    height: 28
    radius: 6
    color: mouse.containsMouse ? Theme.borderStrong : Theme.border
    Text {
        id: label
        anchors.centerIn: parent
        color: Theme.textBody
        font.pixelSize: 11
        font.weight: Font.Medium
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
}
