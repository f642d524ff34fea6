import QtQuick
import Kestrovan.Panel

// One bar of a run's damage or support: the source's name, its bar in the
// source's colour and its share of the whole.
Item {
    id: impact

    // key, name, fraction, color, percent
    property var bar

    implicitHeight: name.implicitHeight

    Text {
        id: name
        width: 110
        anchors.verticalCenter: parent.verticalCenter
        text: impact.bar.name
        color: PanelStyle.ink
        font: PanelStyle.text(16)
        elide: Text.ElideRight
    }
    PanelBar {
        x: 116
        width: impact.width - 116 - 44
        anchors.verticalCenter: parent.verticalCenter
        fraction: impact.bar.fraction
        color: impact.bar.color
        barHeight: 8
    }
    Text {
        width: 38
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        horizontalAlignment: Text.AlignRight
        text: impact.bar.percent
        color: PanelStyle.ink2
        font: PanelStyle.text(16)
    }
}
