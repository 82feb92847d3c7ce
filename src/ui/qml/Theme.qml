pragma Singleton
import QtQuick

// The interface's palette and type sizes, named after what they colour.
QtObject {
    readonly property color page: "#030712"
    readonly property color border: "#1f2937"
    readonly property color borderStrong: "#374151"
    readonly property color surface: "#111827"
    readonly property color textPrimary: "#ffffff"
    readonly property color textMuted: "#9ca3af"
    readonly property color textFaint: "#6b7280"
    readonly property color accent: "#f97316"
    readonly property color accentStrong: "#ea580c"
    readonly property color accentSoft: "#fb923c"
    readonly property color accentDeep: "#dc2626"
    readonly property string fontFamily: "Inter"
}
