import QtQuick
import Gearframe.Ui

// The link-styled sample-data button under the intake.
Text {
    id: link
    signal clicked()
    text: "No ride data? Load sample telemetry to preview overlays"
    color: mouse.containsMouse ? Theme.accentSoft : Theme.textFaint
    font.pixelSize: 12
    font.underline: mouse.containsMouse
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: link.clicked()
    }
}
