import QtQuick
import Kestrovan.Panel

// The Settings tab's slot in the panel: its name until the tab itself lands.
// The root's actions for this tab are on `root`.
Item {
    id: tab

    required property PanelRoot root

    implicitHeight: label.implicitHeight + 20

    Text {
        id: label
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.topMargin: 10
        text: PanelText.ui("ui.tab.settings")
        color: PanelStyle.ink2
        font: PanelStyle.text(18)
    }
}
