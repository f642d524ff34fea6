import QtQuick
import Kestrovan.Panel

// The outlined button: its label in the pixel face on the cell colour inside
// a one-point line; fainter while pressed, faintest while disabled.
Item {
    id: button

    property string text
    property color ink: PanelStyle.ink
    // The label's frame is at least this wide, the text centred in it.
    property real minimumLabelWidth: 0

    signal clicked

    implicitWidth: Math.max(label.implicitWidth, minimumLabelWidth) + 20
    implicitHeight: label.implicitHeight + 16
    opacity: !enabled ? 0.4 : area.pressed ? 0.8 : 1
    Accessible.role: Accessible.Button
    Accessible.name: text

    PanelBox {
        anchors.fill: parent
        radius: 7
        color: PanelStyle.cell
        borderColor: PanelStyle.line
        borderWidth: 1
    }
    PixelText {
        id: label
        anchors.centerIn: parent
        text: button.text
        color: button.ink
        size: 8
    }
    MouseArea {
        id: area
        anchors.fill: parent
        onClicked: button.clicked()
    }
}
