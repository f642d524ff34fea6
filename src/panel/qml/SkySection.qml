import QtQuick
import QtQuick.Layouts
import Kestrovan.Panel

// The sky block: the switch that makes the sky follow the sun and, while it
// is on, the status line with its action and the privacy note. Without a
// status only the note follows the switch.
ColumnLayout {
    id: block

    property bool isOn: false
    property bool hasStatus: false
    property string statusText
    property string buttonTitle
    // The use-location button is filled; update and open-settings are outlined.
    property bool buttonFilled: false
    property bool buttonShown: true
    property bool divider: false

    signal toggled(bool on)
    signal action

    spacing: 0

    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: 7
        Layout.bottomMargin: 7

        Text {
            Layout.fillWidth: true
            text: PanelText.ui("ui.sky.toggle")
            color: PanelStyle.ink
            font: PanelStyle.text(18)
            maximumLineCount: 1
            elide: Text.ElideRight
        }
        Item {
            Layout.minimumWidth: 8
        }
        PanelToggle {
            objectName: "skyToggle"
            isOn: block.isOn
            onToggled: on => block.toggled(on)
        }
    }
    RowLayout {
        visible: block.isOn && block.hasStatus
        Layout.fillWidth: true
        spacing: 8

        Text {
            objectName: "skyStatus"
            // It takes the width the button leaves and wraps in it: asking
            // for its one-line width instead made the row shrink everything,
            // and left it one word a line with the button out of view.
            Layout.fillWidth: true
            Layout.preferredWidth: 0
            text: block.statusText
            color: PanelStyle.ink2
            font: PanelStyle.text(15)
            wrapMode: Text.WordWrap
        }
        Item {
            visible: block.buttonShown
            Layout.minimumWidth: 8
        }
        PanelButton {
            objectName: "skyUseLocation"
            visible: block.buttonShown && block.buttonFilled
            text: block.buttonTitle
            fill: PanelStyle.cyan
            ink: PanelStyle.bg
            onClicked: block.action()
        }
        GhostButton {
            objectName: "skyAction"
            visible: block.buttonShown && !block.buttonFilled
            text: block.buttonTitle
            onClicked: block.action()
        }
    }
    Text {
        visible: block.isOn
        Layout.fillWidth: true
        Layout.topMargin: 5
        Layout.bottomMargin: 7
        text: PanelText.ui("ui.sky.privacy")
        color: PanelStyle.ink3
        font: PanelStyle.text(15)
        wrapMode: Text.WordWrap
    }
    Rectangle {
        visible: block.divider
        Layout.fillWidth: true
        implicitHeight: 1
        color: PanelStyle.gap
    }
}
