import QtQuick
import Gearframe.Ui
import QtQuick.Controls

// A position slider in the workspace's colours: grey track, filled part and handle in `accent`.
Slider {
    id: slider
    property color accent: Theme.accent
    from: 0
    stepSize: 0.1
    implicitHeight: 20
    background: Rectangle {
        x: slider.leftPadding
        y: slider.topPadding + slider.availableHeight / 2 - height / 2
        width: slider.availableWidth
        height: 4
        radius: 2
        color: Theme.borderStrong
        Rectangle {
            width: slider.visualPosition * parent.width
            height: parent.height
            radius: 2
            color: slider.accent
        }
    }
    handle: Rectangle {
        x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
        y: slider.topPadding + slider.availableHeight / 2 - height / 2
        width: 14; height: 14; radius: 7
        color: slider.pressed ? "white" : Theme.textBody
        border.color: slider.accent
        border.width: 2
    }
}
