import QtQuick
import Gearframe.Ui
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
    // The one owner of the working state; the host hands it in. A window opened without one
    // (a bare look at the views) gets an empty workspace of its own.
    property Workspace workspace: Workspace {}

    menuBar: AppMenuBar { window: window }

    Flickable {
        id: page
        objectName: "page"
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, workArea.y + workArea.height)
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        WorkArea {
            id: workArea
            objectName: "workArea"
            y: header.height
            width: page.width
            workspace: window.workspace
        }
    }

    AppHeader {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top }
        z: 1
        workspace: window.workspace
    }

    // The habits of a desktop player. Text fields keep these keys for themselves.
    Shortcut { sequence: "Space"; enabled: window.workspace.hasSelection; onActivated: window.workspace.playPause() }
    Shortcut { sequence: "Left"; enabled: window.workspace.hasSelection; onActivated: window.workspace.seekBy(-5) }
    Shortcut { sequence: "Right"; enabled: window.workspace.hasSelection; onActivated: window.workspace.seekBy(5) }
}
