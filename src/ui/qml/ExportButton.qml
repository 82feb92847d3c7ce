import QtQuick
import Gearframe.Ui

// "Export MP4": medium white text on orange, a download icon before it.
Rectangle {
    id: button
    signal clicked()
    implicitWidth: row.implicitWidth + 24
    implicitHeight: 32
    radius: 8
    color: mouse.containsMouse ? Theme.accent : Theme.accentStrong

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        Image { source: "icons/download.svg"; width: 14; height: 14; sourceSize: Qt.size(28, 28); anchors.verticalCenter: parent.verticalCenter }
        Text { text: "Export MP4"; color: "white"; font.pixelSize: 12; font.weight: Font.Medium; anchors.verticalCenter: parent.verticalCenter }
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
}
