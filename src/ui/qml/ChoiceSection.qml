import QtQuick
import Gearframe.Ui

// A titled section under a thin divider: choice buttons in a grid, the current value marked.
Column {
    id: section
    property string title
    property var options: []   // [{ label, value }]
    property var current
    property int columns: 2
    signal chosen(var value)
    spacing: 8

    Rectangle { width: parent.width; height: 1; color: Theme.border }
    Text { text: section.title; color: Theme.textMuted; font.pixelSize: 12; font.weight: Font.Medium }
    Grid {
        width: parent.width
        columns: section.columns
        spacing: 6
        Repeater {
            model: section.options
            delegate: ChoiceButton {
                required property var modelData
                objectName: "choice:" + modelData.value
                width: (section.width - (section.columns - 1) * 6) / section.columns
                text: modelData.label
                selected: section.current === modelData.value
                onClicked: section.chosen(modelData.value)
            }
        }
    }
}
