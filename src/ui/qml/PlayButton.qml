import QtQuick
import Gearframe.Ui

// The round play button centred on a paused picture: black at half opacity, white triangle.
Rectangle {
    property int triangle: 32
    width: 64
    height: width
    radius: width / 2
    color: Qt.rgba(0, 0, 0, 0.5)
    Image {
        anchors.centerIn: parent
        anchors.horizontalCenterOffset: triangle / 12
        width: parent.triangle
        height: parent.triangle
        sourceSize: Qt.size(parent.triangle * 2, parent.triangle * 2)
        source: "icons/play.svg"
    }
}
