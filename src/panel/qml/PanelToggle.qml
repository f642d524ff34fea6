import QtQuick
import Kestrovan.Panel

// The on/off switch: a 30 x 16 track with its knob at the end of `isOn`. A
// click reports the opposite through `toggled`; the switch itself never
// flips, it shows what its owner gives it next.
Item {
    id: toggle

    property bool isOn: false

    signal toggled(bool on)

    implicitWidth: 30
    implicitHeight: 16
    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: isOn

    PanelBox {
        objectName: "toggleTrack"
        anchors.fill: parent
        radius: 8
        color: toggle.isOn ? PanelStyle.cyan : PanelStyle.line
    }
    PanelBox {
        x: toggle.isOn ? parent.width - width - 2 : 2
        y: 2
        width: 12
        height: 12
        radius: 4
        color: "white"
    }
    MouseArea {
        anchors.fill: parent
        onClicked: toggle.toggled(!toggle.isOn)
    }
}
