import QtQuick
import Gearframe.Ui
import QtQuick.Shapes

// Auto Sync: the button (disabled with its percentage while scanning) and the last result or a
// note beside it.
Row {
    id: row
    objectName: "autoSyncRow"
    required property Workspace workspace
    readonly property bool scanning: workspace.autoSyncScanning
    spacing: 12

    Rectangle {
        id: button
        objectName: "autoSyncButton"
        width: buttonRow.implicitWidth + 24
        height: 32
        radius: 8
        color: row.scanning ? Qt.rgba(124 / 255, 45 / 255, 18 / 255, 0.4) : Qt.rgba(234 / 255, 88 / 255, 12 / 255, mouse.containsMouse ? 0.3 : 0.2)
        Row {
            id: buttonRow
            anchors.centerIn: parent
            spacing: 6
            Item {
                width: 14; height: 14
                anchors.verticalCenter: parent.verticalCenter
                Image { anchors.fill: parent; visible: !row.scanning; source: "icons/zap-orange.svg"; sourceSize: Qt.size(28, 28) }
                // The spinning ring while the scan runs.
                Shape {
                    anchors.fill: parent
                    visible: row.scanning
                    RotationAnimation on rotation { running: row.scanning; from: 0; to: 360; duration: 900; loops: Animation.Infinite }
                    ShapePath {
                        strokeColor: "#fdba74"; strokeWidth: 2; fillColor: "transparent"; capStyle: ShapePath.RoundCap
                        PathAngleArc { centerX: 7; centerY: 7; radiusX: 5.5; radiusY: 5.5; startAngle: 0; sweepAngle: 270 }
                    }
                }
            }
            Text {
                objectName: "autoSyncButtonText"
                anchors.verticalCenter: parent.verticalCenter
                text: row.workspace.autoSyncButtonText
                color: row.scanning ? "#fdba74" : Theme.accentSoft
                font.pixelSize: 12
                font.weight: Font.Medium
            }
        }
        MouseArea {
            id: mouse
            anchors.fill: parent
            enabled: !row.scanning
            hoverEnabled: true
            cursorShape: row.scanning ? Qt.WaitCursor : Qt.PointingHandCursor
            onClicked: row.workspace.runAutoSync()
        }
        // The waiting pointer stays while disabled.
        MouseArea { anchors.fill: parent; visible: row.scanning; cursorShape: Qt.WaitCursor }
    }

    Row {
        objectName: "autoSyncResult"
        visible: row.workspace.hasAutoSyncResult && !row.scanning
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12
        Text { text: "Video motion: <font color=\"#60a5fa\">" + row.workspace.autoSyncVideoStartText + "</font>"; textFormat: Text.StyledText; color: Theme.textMuted; font.pixelSize: 12 }
        Text { text: "GPX start: <font color=\"#4ade80\">" + row.workspace.autoSyncGpxStartText + "</font>"; textFormat: Text.StyledText; color: Theme.textMuted; font.pixelSize: 12 }
        Text { text: "Offset: <font color=\"#fb923c\">" + row.workspace.syncOffsetText + "</font>"; textFormat: Text.StyledText; color: Theme.textMuted; font.pixelSize: 12 }
    }
    Text {
        objectName: "autoSyncNote"
        visible: !row.workspace.hasAutoSyncResult && !row.scanning
        anchors.verticalCenter: parent.verticalCenter
        text: "Detects when you start moving in video & GPX"
        color: Theme.textFaint
        font.pixelSize: 12
    }
}
