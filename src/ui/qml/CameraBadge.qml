import QtQuick
import Gearframe.Ui

// "FRONT" / "REAR" in a picture's top-left corner.
Rectangle {
    property alias text: label.text
    x: 8; y: 8
    width: label.implicitWidth + 12
    height: label.implicitHeight + 6
    radius: 4
    color: Qt.rgba(0, 0, 0, 0.6)
    Text {
        id: label
        anchors.centerIn: parent
        color: "white"
        font.pixelSize: 10
        font.bold: true
    }
}
