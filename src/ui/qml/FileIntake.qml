import QtQuick
import Gearframe.Ui

// The row of three drop zones: video clips, ride data, rear camera.
Row {
    id: intake
    objectName: "fileIntake"
    required property Workspace workspace
    readonly property var videoFilters: ["Video files (*.mp4 *.MP4 *.mov *.MOV *.webm *.WEBM *.mkv *.MKV *.m4v *.M4V *.avi *.AVI)"]
    spacing: 16

    DropZone {
        objectName: "videoZone"
        width: (intake.width - 144 - 2 * intake.spacing) / 2
        height: Math.max(implicitHeight, rideZone.implicitHeight)
        loaded: intake.workspace.videoCount > 0
        icon: "🎥"
        loadedIcon: "✅"
        title: "Drop video files here"
        loadedTitle: intake.workspace.videoCount + (intake.workspace.videoCount > 1 ? " videos loaded" : " video loaded")
        subtitle: "MP4, MOV, WebM • Select multiple"
        loadedSubtitle: "Drop more or click to add"
        nameFilters: intake.videoFilters
        onFilesChosen: (urls) => intake.workspace.addVideoFiles(urls)
    }
    DropZone {
        id: rideZone
        objectName: "rideZone"
        width: (intake.width - 144 - 2 * intake.spacing) / 2
        height: implicitHeight
        loaded: intake.workspace.hasRideName
        icon: "📊"
        loadedIcon: "✅"
        title: "Drop ride data here"
        loadedTitle: intake.workspace.dataFileName
        subtitle: "GPX, FIT, TCX"
        loadedSubtitle: "Click to change"
        multiple: false
        nameFilters: ["Ride files (*.gpx *.GPX *.fit *.FIT *.tcx *.TCX)"]
        onFilesChosen: (urls) => intake.workspace.addRideFiles(urls)
    }
    DropZone {
        objectName: "rearZone"
        width: 144
        height: rideZone.height
        compact: true
        accent: Theme.purple
        loaded: intake.workspace.rearCameraCount > 0
        loadedBorder: Qt.rgba(147 / 255, 51 / 255, 234 / 255, 0.5)
        loadedFill: Qt.rgba(88 / 255, 28 / 255, 135 / 255, 0.1)
        icon: "🔙"
        loadedIcon: "📷"
        title: "Rear camera"
        loadedTitle: "Rear cam (" + intake.workspace.rearCameraCount + ")"
        subtitle: "Optional · Select multiple"
        loadedSubtitle: "Click to add more"
        nameFilters: intake.videoFilters
        onFilesChosen: (urls) => intake.workspace.addRearCameraFiles(urls)
    }
}
