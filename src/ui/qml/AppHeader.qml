import QtQuick
import Gearframe.Ui
import QtQuick.Layouts

// The header fixed to the top of the page: logo and wordmark at the left; the ride's data labels
// and "Export MP4" at the right.
Rectangle {
    id: header
    objectName: "appHeader"
    required property Workspace workspace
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

        // Files are being read or measured; the window stays usable meanwhile.
        Text {
            objectName: "busyIndicator"
            visible: header.workspace.busy
            text: "Reading files…"
            color: Theme.textFaint
            font.pixelSize: 12
        }

        Row {
            objectName: "rideDataLabels"
            spacing: 12
            visible: header.workspace.hasRideStats
            Repeater {
                model: header.workspace.rideDataLabels
                delegate: Row {
                    required property string modelData
                    objectName: "rideDataLabel"
                    property string label: modelData
                    spacing: 4
                    Text {
                        text: modelData.split(" ")[0]
                        font.family: Theme.emojiFamily
                        font.pixelSize: 11
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        text: modelData.substring(modelData.indexOf(" ") + 1)
                        color: Theme.textFaint
                        font.pixelSize: 12
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
        }

        ExportButton {
            objectName: "exportButton"
            visible: header.workspace.exportAvailable
            onClicked: header.workspace.exportOpen = true
        }
    }
}
