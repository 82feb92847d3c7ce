import QtQuick
import Gearframe.Ui
import QtQuick.Layouts

// The work area under the header: file intake, the sample-data button while no ride is loaded,
// the clip strip, then the main column (player, controls and their panels) beside the side
// column (overlay settings, peaks, ride stats). Places for panels that come later are kept as
// named slots with their visibility rules, so they drop in where they belong.
Item {
    id: area
    required property Workspace workspace
    readonly property Workspace ws: workspace
    implicitHeight: content.implicitHeight + 48
    height: implicitHeight

    Column {
        id: content
        y: 24
        width: Math.min(area.width - 32, 1280)
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 24

        ErrorBanner {
            width: parent.width
            workspace: area.ws
        }

        Column {
            width: parent.width
            spacing: 12

            FileIntake {
                width: parent.width
                workspace: area.ws
            }

            Item {
                objectName: "stravaPanelSlot"
                visible: !area.ws.hasRideName
                width: Math.min(parent.width, 320)
            }

            SampleRideButton {
                objectName: "sampleRideButton"
                visible: !area.ws.hasRideName
                onClicked: area.ws.loadSampleRide()
            }
        }

        ClipList {
            objectName: "clipList"
            visible: area.ws.videoCount > 0
            width: parent.width
            workspace: area.ws
        }

        RowLayout {
            width: parent.width
            spacing: 16

            Column {
                objectName: "mainColumn"
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: 12

                PreviewPlayer {
                    objectName: "previewPlayer"
                    width: parent.width
                    workspace: area.ws
                }
                PlaybackControls {
                    objectName: "playbackControls"
                    width: parent.width
                    workspace: area.ws
                }
                Item {
                    objectName: "syncWizardButtonsSlot"
                    visible: area.ws.hasSelection && area.ws.hasData
                    width: parent.width
                }
                Item {
                    objectName: "animationsPanelSlot"
                    visible: area.ws.markerCount > 0
                    width: parent.width
                }
                Item {
                    objectName: "rearCameraSyncSlot"
                    visible: area.ws.rearCameraCount > 0
                    width: parent.width
                }
                Item {
                    objectName: "elevationProfileSlot"
                    width: parent.width
                }
            }

            Column {
                objectName: "sideColumn"
                Layout.preferredWidth: 288
                Layout.minimumWidth: 288
                Layout.maximumWidth: 288
                Layout.alignment: Qt.AlignTop
                spacing: 12

                OverlaySettingsPanel {
                    objectName: "overlaySettingsPanel"
                    width: parent.width
                    workspace: area.ws
                }
                Item {
                    objectName: "peakMomentsSlot"
                    visible: area.ws.hasData && area.ws.videoCount > 0
                    width: parent.width
                }
                Item {
                    objectName: "rideStatsSlot"
                    visible: area.ws.hasRideStats
                    width: parent.width
                }
            }
        }
    }

    // The modal dialogs' places: shown over the whole window while their flags are set.
    Item {
        objectName: "exportDialogSlot"
        visible: area.ws.exportOpen
    }
    Item {
        objectName: "syncWizardSlot"
        visible: area.ws.wizardOpen
    }
}
