import QtQuick
import QtQuick.Controls

// The window `main`: the page, its fixed header and the work area beneath it.
ApplicationWindow {
    id: window
    objectName: "main"
    title: "Gearframe"
    width: 1400
    height: 900
    minimumWidth: 900
    minimumHeight: 600
    visible: true
    color: Theme.page
    font.family: Theme.fontFamily

    // The host's services: events, the URL opener, the program runner (always refused).
    required property QtObject host

    menuBar: AppMenuBar { window: window }

    Flickable {
        id: page
        objectName: "page"
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, workArea.y + workArea.height)
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Item {
            id: workArea
            objectName: "workArea"
            y: header.height
            width: page.width
            height: 24
        }
    }

    AppHeader {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top }
        z: 1
    }
}
