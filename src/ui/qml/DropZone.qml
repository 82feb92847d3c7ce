import QtQuick
import Gearframe.Ui
import QtQuick.Shapes
import QtQuick.Dialogs

// One drop box of the intake row: dashed rounded border, centred icon and two lines, a pointer
// cursor; takes dropped files and opens its file chooser when clicked.
Item {
    id: zone
    property bool loaded: false
    property string icon
    property string loadedIcon
    property string title
    property string loadedTitle
    property string subtitle
    property string loadedSubtitle
    property color accent: Theme.accent
    property color loadedBorder: Qt.rgba(22 / 255, 163 / 255, 74 / 255, 0.5)
    property color loadedFill: Qt.rgba(20 / 255, 83 / 255, 45 / 255, 0.1)
    property bool compact: false
    property int inset: compact ? 16 : 24
    property var nameFilters: []
    property bool multiple: true
    readonly property bool dragOver: drop.containsDrag
    readonly property bool hovered: mouse.containsMouse
    signal filesChosen(var urls)

    implicitHeight: column.implicitHeight + 2 * inset

    readonly property color borderColor: dragOver ? accent
        : hovered ? Qt.rgba(accent.r, accent.g, accent.b, 0.5)
        : loaded ? loadedBorder : Theme.borderStrong
    readonly property color fillColor: dragOver ? Qt.rgba(accent.r, accent.g, accent.b, 0.1)
        : loaded ? loadedFill : "transparent"

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: zone.fillColor
    }

    // A dashed outline with 12 px corners; Rectangle borders cannot be dashed.
    Shape {
        anchors.fill: parent
        ShapePath {
            strokeColor: zone.borderColor
            strokeWidth: 2
            strokeStyle: ShapePath.DashLine
            dashPattern: [3, 2]
            fillColor: "transparent"
            readonly property real r: 12
            readonly property real w: zone.width - 1
            readonly property real h: zone.height - 1
            startX: 1 + r; startY: 1
            PathLine { x: zone.width - 1 - 12; y: 1 }
            PathArc { x: zone.width - 1; y: 13; radiusX: 12; radiusY: 12 }
            PathLine { x: zone.width - 1; y: zone.height - 13 }
            PathArc { x: zone.width - 13; y: zone.height - 1; radiusX: 12; radiusY: 12 }
            PathLine { x: 13; y: zone.height - 1 }
            PathArc { x: 1; y: zone.height - 13; radiusX: 12; radiusY: 12 }
            PathLine { x: 1; y: 13 }
            PathArc { x: 13; y: 1; radiusX: 12; radiusY: 12 }
        }
    }

    Column {
        id: column
        anchors.centerIn: parent
        width: parent.width - 2 * zone.inset
        spacing: zone.compact ? 2 : 4
        Text {
            objectName: "zoneIcon"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: zone.loaded ? zone.loadedIcon : zone.icon
            font.family: Theme.emojiFamily
            font.pixelSize: zone.compact ? 24 : 30
        }
        Text {
            objectName: "zoneTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideMiddle
            text: zone.loaded ? zone.loadedTitle : zone.title
            color: Theme.textBody
            font.pixelSize: zone.compact ? 11 : 14
            font.weight: Font.Medium
        }
        Text {
            objectName: "zoneSubtitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: zone.loaded ? zone.loadedSubtitle : zone.subtitle
            color: Theme.textFaint
            font.pixelSize: zone.compact ? 10 : 12
        }
    }

    DropArea {
        id: drop
        anchors.fill: parent
        onEntered: (drag) => drag.accept(Qt.CopyAction)
        onDropped: (dropped) => {
            if (dropped.hasUrls)
                zone.filesChosen(dropped.urls)
        }
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: chooser.open()
    }
    // A fresh pick every time: picking the same files again counts as a new pick.
    FileDialog {
        id: chooser
        fileMode: zone.multiple ? FileDialog.OpenFiles : FileDialog.OpenFile
        nameFilters: zone.nameFilters
        onAccepted: zone.filesChosen(selectedFiles)
    }
}
