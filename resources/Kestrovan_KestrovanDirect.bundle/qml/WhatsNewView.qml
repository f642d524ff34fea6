import QtQuick
import QtQuick.Controls.Basic

// The release notes of one build: the title, the blocks (scrolling when they
// do not fit) and the close button. All texts come in escaped.
Rectangle {
    id: root
    property bool scrolls: false
    width: 460
    implicitHeight: column.implicitHeight + 32
    radius: 12
    color: panelStyle.bg
    clip: true

    Column {
        id: column
        x: 16
        y: 16
        width: root.width - 32
        spacing: 12

        Text {
            width: parent.width
            text: titleText
            textFormat: Text.PlainText
            color: panelStyle.ink
            font: panelStyle.pixel(9)
            wrapMode: Text.Wrap
        }

        Flickable {
            id: scroller
            width: parent.width
            height: root.scrolls ? Math.max(0, root.height - 32 - 24 - closeRow.height - column.children[0].height) : blocks.implicitHeight
            contentHeight: blocks.implicitHeight
            clip: root.scrolls
            interactive: root.scrolls
            ScrollBar.vertical: ScrollBar { policy: root.scrolls ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff }

            Column {
                id: blocks
                width: scroller.width - (root.scrolls ? 12 : 0)
                spacing: 8
                Repeater {
                    model: notes
                    delegate: Loader {
                        width: blocks.width
                        required property var modelData
                        sourceComponent: modelData.kind === "heading" ? headingBlock
                                       : modelData.kind === "list" ? listBlock : paragraphBlock
                        onLoaded: item.block = modelData
                    }
                }
            }
        }

        Row {
            id: closeRow
            layoutDirection: Qt.RightToLeft
            width: parent.width
            Rectangle {
                width: closeLabel.implicitWidth + 16
                height: closeLabel.implicitHeight + 10
                radius: 4
                color: panelStyle.pink
                Text {
                    id: closeLabel
                    anchors.centerIn: parent
                    text: closeText
                    textFormat: Text.PlainText
                    color: panelStyle.bg
                    font: panelStyle.pixel(7)
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: window.dismiss()
                }
            }
        }
    }

    Component {
        id: headingBlock
        Item {
            property var block
            implicitHeight: headingText.implicitHeight + 4
            Text {
                id: headingText
                y: 4
                width: parent.width
                text: block ? block.text : ""
                textFormat: Text.PlainText
                color: panelStyle.ink2
                font: panelStyle.pixel(7)
                wrapMode: Text.Wrap
            }
        }
    }

    Component {
        id: paragraphBlock
        Text {
            property var block
            text: block ? block.text : ""
            textFormat: Text.StyledText
            color: panelStyle.ink
            font: panelStyle.text(18)
            wrapMode: Text.Wrap
        }
    }

    Component {
        id: listBlock
        Column {
            property var block
            spacing: 4
            Repeater {
                model: block ? block.items : []
                delegate: Row {
                    required property string modelData
                    spacing: 6
                    Text {
                        id: bullet
                        text: "\u2022"
                        color: panelStyle.cyan
                    }
                    Text {
                        width: blocks.width - bullet.width - 6
                        text: modelData
                        textFormat: Text.StyledText
                        color: panelStyle.ink
                        font: panelStyle.text(18)
                        wrapMode: Text.Wrap
                    }
                }
            }
        }
    }
}
