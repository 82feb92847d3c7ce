pragma Singleton
import QtQuick

// The interface's palette and type sizes, named after what they colour.
QtObject {
    readonly property color page: "#030712"
    readonly property color border: "#1f2937"
    readonly property color borderStrong: "#374151"
    readonly property color surface: "#111827"
    readonly property color surfaceTranslucent: Qt.rgba(17 / 255, 24 / 255, 39 / 255, 0.8)
    readonly property color textPrimary: "#ffffff"
    readonly property color textBody: "#d1d5db"
    readonly property color textMuted: "#9ca3af"
    readonly property color textFaint: "#6b7280"
    readonly property color textFainter: "#4b5563"
    readonly property color accent: "#f97316"
    readonly property color accentStrong: "#ea580c"
    readonly property color accentSoft: "#fb923c"
    readonly property color accentDeep: "#dc2626"
    readonly property color purple: "#a855f7"
    readonly property color purpleStrong: "#9333ea"
    readonly property color purpleSoft: "#c084fc"
    readonly property color green: "#16a34a"
    readonly property color blueSoft: "#60a5fa"
    readonly property color greenSoft: "#4ade80"
    readonly property string fontFamily: "Inter"
    readonly property string monoFamily: "DejaVu Sans Mono"
    // Emoji come out in colour only when the emoji face is asked for first.
    readonly property string emojiFamily: "Noto Color Emoji"
}
