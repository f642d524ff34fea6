pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Kestrovan.Panel

// A floating information card: an optional 34 pt icon box (the sprite, or
// "?" without one), then a 190 pt column of the title in its colour, the
// coloured lines and, under a divider, the footer; 8 pt of padding on the
// panel colour inside a one-point frame, with a soft shadow below. It never
// takes the pointer.
Item {
    id: card

    // An image address; "" for none.
    property string image
    property bool showsIcon: false
    property string title
    property color titleColor: PanelStyle.ink
    property color frameColor: PanelStyle.line
    // Lists of {text, color}.
    property var lines: []
    property var footer: []

    enabled: false
    implicitWidth: row.implicitWidth + 16
    implicitHeight: row.implicitHeight + 16

    // Black at half strength, blurred about 8 pt and 4 pt down, drawn as
    // widening rings (the software scene graph has no blur).
    Repeater {
        model: 4
        Rectangle {
            required property int index
            readonly property real spread: 2 + index * 2
            x: -spread
            y: 4 - spread
            width: card.width + 2 * spread
            height: card.height + 2 * spread
            radius: 8 + spread
            color: Qt.rgba(0, 0, 0, 0.5 / 4)
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: 8
        color: PanelStyle.panel
    }
    Rectangle {
        anchors.fill: parent
        anchors.margins: 0.5
        radius: 7.5
        color: "transparent"
        border.width: 1
        border.color: card.frameColor
    }

    RowLayout {
        id: row
        x: 8
        y: 8
        spacing: 8

        Rectangle {
            visible: card.showsIcon
            Layout.alignment: Qt.AlignTop
            implicitWidth: 34
            implicitHeight: 34
            radius: 6
            color: PanelStyle.cell

            FittedSprite {
                visible: card.image !== ""
                anchors.centerIn: parent
                source: card.image
                box: Qt.size(32, 32)
            }
            PixelText {
                visible: card.image === ""
                anchors.centerIn: parent
                text: "?"
                color: PanelStyle.ink3
                size: 8
            }
        }
        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            Layout.preferredWidth: 190
            Layout.maximumWidth: 190
            spacing: 3

            PixelText {
                Layout.fillWidth: true
                text: card.title
                color: card.titleColor
                size: 7
                wrap: true
            }
            Repeater {
                model: card.lines
                Text {
                    required property var modelData
                    Layout.fillWidth: true
                    text: modelData.text
                    color: modelData.color
                    font: PanelStyle.text(15)
                    wrapMode: Text.WordWrap
                }
            }
            Rectangle {
                visible: card.footer.length > 0
                Layout.fillWidth: true
                Layout.topMargin: 2
                Layout.bottomMargin: 2
                implicitHeight: 1
                color: PanelStyle.line
            }
            Repeater {
                model: card.footer
                Text {
                    required property var modelData
                    Layout.fillWidth: true
                    text: modelData.text
                    color: modelData.color
                    font: PanelStyle.text(15)
                    wrapMode: Text.WordWrap
                }
            }
        }
    }
}
