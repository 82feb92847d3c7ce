import QtQuick
import Gearframe.Ui

// The dark rounded panel every box of the work area sits in; children stack in a column.
Rectangle {
    id: panel
    default property alias content: column.data
    property int padding: 16
    property alias spacing: column.spacing
    implicitHeight: column.implicitHeight + 2 * padding
    radius: 12
    color: Theme.surfaceTranslucent
    border.color: Theme.border
    border.width: 1

    Column {
        id: column
        x: panel.padding
        y: panel.padding
        width: panel.width - 2 * panel.padding
    }
}
