import QtQuick
import Gearframe.Ui

// A small choice of the settings panel: orange when it is the current value.
Rectangle {
    id: button
    property alias text: label.text
    property bool selected: false
    signal clicked()
    implicitHeight: 30
    radius: 8
    color: selected ? Theme.accentStrong : (mouse.containsMouse ? Theme.borderStrong : Theme.border)
    Text {
        id: label
        anchors.centerIn: parent
        color: button.selected ? "white" : Theme.textMuted
        font.pixelSize: 12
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
