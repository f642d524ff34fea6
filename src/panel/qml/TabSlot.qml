import QtQuick
import Kestrovan.Panel

// A tab's place in the panel while its screen is not joined to the root yet:
// the tab's name. The root's actions for the tab are on `root`.
Item {
    id: tab

    required property PanelRoot root
    required property string titleKey

    implicitHeight: label.implicitHeight + 20

    Text {
        id: label
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.topMargin: 10
        text: PanelText.ui(tab.titleKey)
        color: PanelStyle.ink2
        font: PanelStyle.text(18)
    }
}
