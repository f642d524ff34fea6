import QtQuick
import Kestrovan.Panel

// The panel's body with its tab bar.
Rectangle {
    width: 460
    height: 380
    radius: 12
    color: PanelStyle.bg
    border.color: PanelStyle.line

    TabBar {
        x: 10
        y: 10
        width: parent.width - 20
    }
}
