import QtQuick
import Gearframe.Ui

// Overlay Settings: which tiles show, units, picture orientation, corner, opacity and size.
// Every control hands the workspace its one changed field; the workspace replaces the settings
// whole. Without a ride only the orientation can be set.
Panel {
    id: panel
    required property Workspace workspace
    readonly property var config: workspace.overlayConfig
    readonly property bool hasData: workspace.hasData
    spacing: 14

    Text { text: "Overlay Settings"; color: Theme.textMuted; font.pixelSize: 14; font.weight: Font.DemiBold }

    Text {
        objectName: "overlayNoDataNote"
        visible: !panel.hasData
        text: "Load telemetry data to configure overlays"
        color: Theme.textFainter
        font.pixelSize: 12
        width: parent.width
        wrapMode: Text.Wrap
    }

    Column {
        objectName: "overlaySwitches"
        visible: panel.hasData
        spacing: 10
        Repeater {
            model: [
                { label: "Speed", icon: "🚴", field: "showSpeed", color: "#3b82f6" },
                { label: "Power", icon: "⚡", field: "showPower", color: "#f97316" },
                { label: "Heart Rate", icon: "❤️", field: "showHeartRate", color: "#ef4444" },
                { label: "Cadence", icon: "🔄", field: "showCadence", color: "#a855f7" },
                { label: "Elevation", icon: "⛰️", field: "showElevation", color: "#14b8a6" },
                { label: "Distance", icon: "↗️", field: "showGradient", color: "#f59e0b" }
            ]
            delegate: ToggleSwitch {
                required property var modelData
                objectName: "switch:" + modelData.field
                label: modelData.label
                icon: modelData.icon
                color: modelData.color
                checked: panel.config[modelData.field]
                onChange: (value) => panel.workspace.changeOverlaySetting(modelData.field, value)
            }
        }
    }

    ChoiceSection {
        objectName: "unitsSection"
        visible: panel.hasData
        width: parent.width
        title: "Units"
        options: [{ label: "km/h · m", value: "metric" }, { label: "mph · ft", value: "imperial" }]
        current: panel.config.units
        onChosen: (value) => panel.workspace.changeOverlaySetting("units", value)
    }

    ChoiceSection {
        objectName: "orientationSection"
        width: parent.width
        title: "Video Orientation"
        options: [{ label: "Normal", value: "none" }, { label: "Rotate 180", value: "rotate-180" },
                  { label: "Flip Horiz", value: "flip-h" }, { label: "Flip Vert", value: "flip-v" }]
        current: panel.config.videoRotation
        onChosen: (value) => panel.workspace.changeOverlaySetting("videoRotation", value)
    }

    ChoiceSection {
        objectName: "positionSection"
        visible: panel.hasData
        width: parent.width
        title: "Position"
        options: [{ label: "Top Left", value: "top-left" }, { label: "Top Right", value: "top-right" },
                  { label: "Bottom Left", value: "bottom-left" }, { label: "Bottom Right", value: "bottom-right" }]
        current: panel.config.position
        onChosen: (value) => panel.workspace.changeOverlaySetting("position", value)
    }

    Column {
        visible: panel.hasData
        width: parent.width
        spacing: 4
        Text { objectName: "opacityLabel"; text: panel.workspace.opacityText; color: Theme.textMuted; font.pixelSize: 12 }
        TimeSlider {
            objectName: "opacitySlider"
            width: parent.width
            from: 0.1; to: 1; stepSize: 0.05
            value: panel.config.opacity
            onMoved: panel.workspace.changeOverlaySetting("opacity", value)
        }
    }
    Column {
        visible: panel.hasData
        width: parent.width
        spacing: 4
        Text { objectName: "scaleLabel"; text: panel.workspace.scaleText; color: Theme.textMuted; font.pixelSize: 12 }
        TimeSlider {
            objectName: "scaleSlider"
            width: parent.width
            from: 0.5; to: 2; stepSize: 0.1
            value: panel.config.scale
            onMoved: panel.workspace.changeOverlaySetting("scale", value)
        }
    }
}
