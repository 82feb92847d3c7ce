import QtQuick
import Gearframe.Ui

// What went wrong with a file the user gave us, said plainly until dismissed.
Rectangle {
    id: banner
    objectName: "errorBanner"
    required property Workspace workspace
    visible: workspace.errorMessage !== ""
    implicitHeight: visible ? Math.max(40, message.implicitHeight + 20) : 0
    radius: 8
    color: Qt.rgba(127 / 255, 29 / 255, 29 / 255, 0.35)
    border.color: Qt.rgba(239 / 255, 68 / 255, 68 / 255, 0.6)

    Text {
        id: message
        objectName: "errorMessage"
        anchors { left: parent.left; right: close.left; verticalCenter: parent.verticalCenter; leftMargin: 14; rightMargin: 8 }
        text: banner.workspace.errorMessage
        color: "#fecaca"
        font.pixelSize: 13
        wrapMode: Text.Wrap
    }
    Rectangle {
        id: close
        anchors { right: parent.right; verticalCenter: parent.verticalCenter; rightMargin: 10 }
        width: 22; height: 22; radius: 11
        color: closeMouse.containsMouse ? Qt.rgba(1, 1, 1, 0.15) : "transparent"
        Image { anchors.centerIn: parent; source: "icons/x.svg"; width: 12; height: 12; sourceSize: Qt.size(24, 24) }
        MouseArea {
            id: closeMouse
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: banner.workspace.dismissError()
        }
    }
}
