import QtQuick
import Gearframe.Ui
import QtQuick.Layouts

// The preview: the selected front clip with the live overlay, or the empty placeholder; with a
// matched rear clip, both pictures stacked in 32:9 boxes above a strip of FRONT/REAR sliders.
// The behaviour lives in PreviewController; this file lays it out and wires it to the workspace.
Item {
    id: player
    required property Workspace workspace
    readonly property Workspace ws: workspace
    readonly property bool twoCameras: controller.hasFront && controller.hasRear
    readonly property var orientation: ws.overlayConfig.videoRotation
    implicitHeight: !controller.hasFront ? placeholder.height : twoCameras ? twoLayout.height : oneLayout.height

    PreviewController {
        id: controller
        videoUrl: player.ws.videoUrl
        rearVideoUrl: player.ws.rearVideoUrl
        rearTimeOffset: player.ws.rearTimeOffset
        isPlaying: player.ws.isPlaying
        currentTime: player.ws.currentTime
        onTimeUpdate: (seconds) => player.ws.timeUpdate(seconds)
        onDurationChange: (seconds) => player.ws.recordClipDuration(seconds)
        onPlayStateChange: (playing) => player.ws.setPlaying(playing)
        onRearOffsetChange: (offset) => player.ws.rearOffsetChange(offset)
        onPlayerError: (fileName, message) => player.ws.reportPlayerError(fileName, message)
    }

    // Once per display refresh, paused or playing.
    FrameAnimation {
        running: true
        onTriggered: {
            controller.refresh()
            const overlay = player.twoCameras ? frontOverlayTwo : frontOverlayOne
            overlay.videoTime = controller.front.position
            overlay.update()
        }
    }

    // 1. Nothing selected.
    Rectangle {
        id: placeholder
        objectName: "playerPlaceholder"
        visible: !controller.hasFront
        width: parent.width
        height: width * 9 / 16
        radius: 12
        color: Theme.surface
        border.color: Theme.border
        Column {
            anchors.centerIn: parent
            spacing: 8
            Text { anchors.horizontalCenter: parent.horizontalCenter; text: "🎥"; font.family: Theme.emojiFamily; font.pixelSize: 48 }
            Text { anchors.horizontalCenter: parent.horizontalCenter; text: "No video loaded"; color: Theme.textMuted; font.pixelSize: 16 }
            Text { anchors.horizontalCenter: parent.horizontalCenter; text: "Upload a video file to get started"; color: Theme.textFaint; font.pixelSize: 13 }
        }
    }

    // 2. Front clip only.
    Rectangle {
        id: oneLayout
        objectName: "singleCameraLayout"
        visible: controller.hasFront && !player.twoCameras
        width: parent.width
        height: width / controller.frontAspect
        radius: 12
        color: "black"
        clip: true

        VideoSurface {
            id: frontSurfaceOne
            objectName: "frontVideo"
            anchors.fill: parent
            player: oneLayout.visible ? controller.front : null
            videoRotation: player.orientation
        }
        OverlayLayer {
            id: frontOverlayOne
            objectName: "overlayLayer"
            anchors.fill: parent
            workspace: player.ws
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: controller.togglePlay()
        }
        PlayButton {
            objectName: "centrePlayButton"
            anchors.centerIn: parent
            visible: !player.ws.isPlaying
        }
    }

    // 3. Front and rear.
    Rectangle {
        id: twoLayout
        objectName: "twoCameraLayout"
        visible: player.twoCameras
        width: parent.width
        height: frontBox.height + rearBox.height + strip.height
        radius: 12
        color: "black"
        clip: true

        Item {
            id: frontBox
            objectName: "frontBox"
            width: parent.width
            height: width * 9 / 32
            VideoSurface {
                anchors.fill: parent
                cover: true
                player: twoLayout.visible ? controller.front : null
                videoRotation: player.orientation
            }
            OverlayLayer {
                id: frontOverlayTwo
                anchors.fill: parent
                workspace: player.ws
            }
            MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: controller.togglePlay() }
            CameraBadge { text: "FRONT" }
            PlayButton { anchors.centerIn: parent; width: 48; triangle: 24; visible: !player.ws.isPlaying }
        }
        Item {
            id: rearBox
            objectName: "rearBox"
            y: frontBox.height
            width: parent.width
            height: width * 9 / 32
            VideoSurface {
                anchors.fill: parent
                cover: true
                player: twoLayout.visible ? controller.rear : null
                videoRotation: player.orientation
            }
            MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: controller.togglePlay() }
            CameraBadge { text: "REAR"; color: Qt.rgba(147 / 255, 51 / 255, 234 / 255, 0.8) }
        }
        Rectangle {
            id: strip
            objectName: "scrubStrip"
            y: rearBox.y + rearBox.height
            width: parent.width
            height: stripColumn.implicitHeight + 20
            color: Qt.rgba(17 / 255, 24 / 255, 39 / 255, 0.9)
            // Clicks on the strip never reach the pictures' play toggle.
            MouseArea { anchors.fill: parent }

            Column {
                id: stripColumn
                x: 12; y: 10
                width: parent.width - 24
                spacing: 6
                RowLayout {
                    width: parent.width
                    spacing: 8
                    Text { text: "FRONT"; color: Theme.accentSoft; font.pixelSize: 10; font.bold: true; Layout.preferredWidth: 40 }
                    Text { text: player.ws.currentTimeText; color: Theme.textBody; font.family: Theme.monoFamily; font.pixelSize: 11; Layout.preferredWidth: 40 }
                    TimeSlider {
                        objectName: "frontScrub"
                        Layout.fillWidth: true
                        to: controller.frontDuration > 0 ? controller.frontDuration : 100
                        value: player.ws.currentTime
                        onMoved: controller.seekFrontDirect(value)
                    }
                    Text { text: controller.frontDurationText; color: Theme.textFaint; font.family: Theme.monoFamily; font.pixelSize: 11; Layout.preferredWidth: 40 }
                }
                RowLayout {
                    width: parent.width
                    spacing: 8
                    Text { text: "REAR"; color: Theme.purpleSoft; font.pixelSize: 10; font.bold: true; Layout.preferredWidth: 40 }
                    Text { text: controller.rearPositionText; color: Theme.textBody; font.family: Theme.monoFamily; font.pixelSize: 11; Layout.preferredWidth: 40 }
                    TimeSlider {
                        objectName: "rearScrub"
                        Layout.fillWidth: true
                        accent: Theme.purple
                        to: controller.rearDuration > 0 ? controller.rearDuration : 100
                        value: controller.rearPosition
                        onMoved: controller.scrubRear(value)
                        onPressedChanged: if (!pressed) controller.endRearScrub()
                    }
                    Text { text: controller.rearDurationText; color: Theme.textFaint; font.family: Theme.monoFamily; font.pixelSize: 11; Layout.preferredWidth: 40 }
                }
                Text {
                    text: "Scrub both to a landmark visible in both cameras to sync them."
                    color: Theme.textFaint
                    font.pixelSize: 11
                }
            }
        }
    }
}
