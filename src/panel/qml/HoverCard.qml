pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Kestrovan.Panel

// A floating information card: an optional icon column, a title in its
// colour, coloured lines and a footer, on the panel colour inside a one-point
// frame. It never takes the pointer.
Rectangle {
    id: card

    property url image
    property bool showsIcon: false
    property string title
    property color titleColor: PanelStyle.ink
    property color frameColor: PanelStyle.line
    // Lists of {text, color}.
    property var lines: []
    property var footer: []

    enabled: false
    implicitWidth: Math.min(layout.implicitWidth, 220) + 16
    implicitHeight: layout.implicitHeight + 14
    radius: 8
    color: PanelStyle.panel
    border.width: 1
    border.color: frameColor

    RowLayout {
        id: layout
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        anchors.topMargin: 7
        anchors.bottomMargin: 7
        spacing: 8

        FittedSprite {
            visible: card.showsIcon
            Layout.alignment: Qt.AlignTop
            source: card.image
            box: Qt.size(24, 24)
        }
        ColumnLayout {
            Layout.maximumWidth: 220 - (card.showsIcon ? 32 : 0)
            spacing: 3

            Text {
                Layout.fillWidth: true
                text: card.title
                color: card.titleColor
                font: PanelStyle.pixel(7)
                wrapMode: Text.WordWrap
            }
            Repeater {
                model: card.lines
                Text {
                    required property var modelData
                    Layout.fillWidth: true
                    text: modelData.text
                    color: modelData.color
                    font: PanelStyle.text(14)
                    wrapMode: Text.WordWrap
                }
            }
            Repeater {
                model: card.footer
                Text {
                    required property var modelData
                    Layout.fillWidth: true
                    text: modelData.text
                    color: modelData.color
                    font: PanelStyle.text(13)
                    wrapMode: Text.WordWrap
                }
            }
        }
    }
}
