import QtQuick
import QtQuick.Layouts

// The header fixed to the top of the page: logo and wordmark at the left.
Rectangle {
    id: header
    objectName: "appHeader"
    implicitHeight: content.implicitHeight + 24
    color: Qt.rgba(3 / 255, 7 / 255, 18 / 255, 0.9)

    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 1
        color: Theme.border
    }

    RowLayout {
        id: content
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 1280)
        spacing: 12

        // The 32 px rounded square with its diagonal orange-to-red gradient and the white bolt.
        Image {
            objectName: "logoSquare"
            Layout.preferredWidth: 32
            Layout.preferredHeight: 32
            source: "qrc:/gearframe/logo-icon.svg"
            sourceSize: Qt.size(64, 64)
            smooth: true
        }

        Text {
            objectName: "wordmark"
            textFormat: Text.StyledText
            text: "Gear<font color=\"" + Theme.accent + "\">frame</font>"
            color: Theme.textPrimary
            font.family: Theme.fontFamily
            font.pixelSize: 18
            font.bold: true
        }

        Item { Layout.fillWidth: true }
    }
}
