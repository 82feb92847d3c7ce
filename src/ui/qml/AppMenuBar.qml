import QtQuick
import Gearframe.Ui
import QtQuick.Controls

// The platform's usual application, edit, view and window menus; nothing of the application's own.
MenuBar {
    id: menuBar
    required property ApplicationWindow window

    background: Rectangle {
        implicitHeight: 28
        color: Theme.page
        Rectangle { anchors { left: parent.left; right: parent.right; bottom: parent.bottom } height: 1; color: Theme.border }
    }
    delegate: MenuBarItem {
        id: menuBarItem
        contentItem: Text {
            text: menuBarItem.text.replace("&", "")
            font.family: Theme.fontFamily
            font.pixelSize: 13
            color: menuBarItem.highlighted ? Theme.textPrimary : Theme.textMuted
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            color: menuBarItem.highlighted ? Theme.border : "transparent"
            radius: 4
        }
    }

    // Edit commands act on whatever text field has the keyboard focus.
    function editFocused(command) {
        const item = window.activeFocusItem
        if (item && typeof item[command] === "function")
            item[command]()
    }

    Menu {
        title: qsTr("&Gearframe")
        Action { text: qsTr("&Hide Gearframe"); shortcut: "Ctrl+H"; onTriggered: menuBar.window.showMinimized() }
        MenuSeparator {}
        Action { text: qsTr("&Quit Gearframe"); shortcut: StandardKey.Quit; onTriggered: Qt.quit() }
    }
    Menu {
        title: qsTr("&Edit")
        Action { text: qsTr("&Undo"); onTriggered: menuBar.editFocused("undo") }
        Action { text: qsTr("&Redo"); onTriggered: menuBar.editFocused("redo") }
        MenuSeparator {}
        Action { text: qsTr("Cu&t"); onTriggered: menuBar.editFocused("cut") }
        Action { text: qsTr("&Copy"); onTriggered: menuBar.editFocused("copy") }
        Action { text: qsTr("&Paste"); onTriggered: menuBar.editFocused("paste") }
        Action { text: qsTr("Select &All"); onTriggered: menuBar.editFocused("selectAll") }
    }
    Menu {
        title: qsTr("&View")
        Action {
            text: menuBar.window.visibility === Window.FullScreen ? qsTr("Exit &Full Screen") : qsTr("Enter &Full Screen")
            shortcut: StandardKey.FullScreen
            onTriggered: menuBar.window.visibility === Window.FullScreen ? menuBar.window.showNormal() : menuBar.window.showFullScreen()
        }
    }
    Menu {
        title: qsTr("&Window")
        Action { text: qsTr("&Minimize"); shortcut: "Ctrl+M"; onTriggered: menuBar.window.showMinimized() }
        Action {
            text: qsTr("&Zoom")
            onTriggered: menuBar.window.visibility === Window.Maximized ? menuBar.window.showNormal() : menuBar.window.showMaximized()
        }
        MenuSeparator {}
        Action { text: qsTr("&Close Window"); shortcut: StandardKey.Close; onTriggered: menuBar.window.close() }
        MenuSeparator {}
        Action { text: qsTr("&Bring All to Front"); onTriggered: { menuBar.window.raise(); menuBar.window.requestActivate() } }
    }
}
