import QtQuick
import Kestrovan.Panel

// The filled button: its label in the pixel face on a rounded fill; fainter
// while pressed, faintest while disabled.
Item {
    id: button

    property string text
    property color fill: PanelStyle.yellow
    property color ink: PanelStyle.bg

    signal clicked

    implicitWidth: label.implicitWidth + 20
    implicitHeight: label.implicitHeight + 18
    opacity: !enabled ? 0.4 : area.pressed ? 0.8 : 1
    Accessible.role: Accessible.Button
    Accessible.name: text

    PanelBox {
        anchors.fill: parent
        radius: 7
        color: button.fill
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
