pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Kestrovan.Panel

// The current offer as equal cards (a click chooses), the run's owned
// upgrades and evolutions in two columns (scrolling only when they do not
// fit), the next evolution in reach, and the hover card of an owned entry,
// placed above or below it inside the panel, never taking the pointer.
Item {
    id: tab

    required property UpgradesTabModel model
    // The panel's root item, the space hover cards stay inside; the tab itself without one.
    property Item windowSpace: null
    // The owned entry under the pointer, or -1.
    property int hovered: -1
    readonly property int shown: hovered >= 0 ? hovered : model.shownHovered

    implicitWidth: 440
    implicitHeight: stack.implicitHeight

    ColumnLayout {
        id: stack
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true

            PanelLabel {
                Layout.fillWidth: true
                label: tab.model.header
                color: PanelStyle.ink2
            }
            PanelLabel {
                label: tab.model.levelText
                color: PanelStyle.cyan
            }
        }

        RowLayout {
            visible: tab.model.offers.length > 0
            Layout.fillWidth: true
            // At its ideal height: the cards' stretching stays inside the row.
            Layout.fillHeight: false
            Layout.minimumHeight: implicitHeight
            Layout.topMargin: 8
            Layout.bottomMargin: 10
            spacing: 6

            Repeater {
                model: tab.model.offers

                Rectangle {
                    id: offer

                    required property var modelData
                    required property int index

                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                    implicitHeight: offerContent.implicitHeight + 16
                    radius: 9
                    color: PanelStyle.cell
                    border.width: 1
                    border.color: offerArea.containsMouse ? PanelStyle.cyan : PanelStyle.gap
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData.name

                    ColumnLayout {
                        id: offerContent
                        anchors.fill: parent
                        anchors.margins: 8
                        spacing: 0

                        PixelText {
                            Layout.fillWidth: true
                            Layout.bottomMargin: 6
                            text: offer.modelData.name
                            color: offer.modelData.color
                            size: 7
                            lineHeight: 11
                            wrap: true
                        }
                        Text {
                            Layout.fillWidth: true
                            text: offer.modelData.summary
                            color: PanelStyle.ink
                            font: PanelStyle.text(16)
                            lineHeightMode: Text.FixedHeight
                            lineHeight: fontInfo.pixelSize * 1.2 - 2
                            wrapMode: Text.WordWrap
                        }
                        Item {
                            Layout.fillHeight: true
                            Layout.minimumHeight: 6
                        }
                        Text {
                            Layout.fillWidth: true
                            text: offer.modelData.footer
                            color: offer.modelData.color
                            font: PanelStyle.text(14)
                            elide: Text.ElideRight
                        }
                    }
                    MouseArea {
                        id: offerArea
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: tab.model.requestChoice(offer.index)
                    }
                }
            }
        }
        Text {
            visible: tab.model.offers.length === 0
            Layout.fillWidth: true
            Layout.topMargin: 8
            Layout.bottomMargin: 10
            text: PanelText.ui("ui.upgrades.noChoice")
            color: PanelStyle.ink2
            font: PanelStyle.text(16)
            wrapMode: Text.WordWrap
        }

        PanelLabel {
            Layout.fillWidth: true
            Layout.bottomMargin: 6
            label: PanelText.ui("ui.upgrades.thisRun")
            color: PanelStyle.ink2
        }
        Text {
            visible: tab.model.owned.length === 0
            Layout.fillWidth: true
            text: PanelText.ui("ui.upgrades.noneYet")
            color: PanelStyle.ink3
            font: PanelStyle.text(16)
            wrapMode: Text.WordWrap
        }
        Flickable {
            id: ownedView

            visible: tab.model.owned.length > 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: grid.implicitHeight
            implicitHeight: grid.implicitHeight
            contentWidth: width
            contentHeight: grid.implicitHeight
            // Scrolls only when the grid does not fit.
            interactive: contentHeight > height
            boundsBehavior: Flickable.StopAtBounds
            clip: interactive

            GridLayout {
                id: grid
                width: ownedView.width
                columns: 2
                columnSpacing: 10
                rowSpacing: 4

                Repeater {
                    model: tab.model.owned

                    Item {
                        id: cell

                        required property var modelData
                        required property int index

                        Layout.fillWidth: true
                        Layout.minimumWidth: 10
                        Layout.preferredWidth: 1
                        implicitHeight: cellRow.implicitHeight

                        RowLayout {
                            id: cellRow
                            anchors.fill: parent

                            Text {
                                Layout.fillWidth: true
                                text: cell.modelData.name
                                color: cell.modelData.color
                                font: PanelStyle.text(17)
                                maximumLineCount: 1
                                elide: Text.ElideRight
                            }
                            Item {
                                Layout.minimumWidth: 4
                            }
                            Pips {
                                visible: cell.modelData.hasLevel
                                level: cell.modelData.level
                                color: cell.modelData.color
                            }
                        }
                        HoverHandler {
                            onHoveredChanged: {
                                if (hovered) {
                                    tab.hovered = cell.index
                                } else if (tab.hovered === cell.index) {
                                    tab.hovered = -1
                                }
                            }
                        }
                        Component.onCompleted: cells.set(index, cell)
                    }
                }
            }
        }
        Text {
            visible: tab.model.nextEvolutionName !== ""
            Layout.fillWidth: true
            Layout.topMargin: 8
            textFormat: Text.StyledText
            text: tab.model.nextEvolutionLead + "<font color=\"" + PanelStyle.yellow + "\">" + tab.model.nextEvolutionName + "</font>" + tab.model.nextEvolutionNeeds
            color: PanelStyle.ink2
            font: PanelStyle.text(16)
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }

    // The owned cells by position, for placing the hover card.
    QtObject {
        id: cells
        property var items: ({})
        function set(index, item) {
            let copy = Object.assign({}, items)
            copy[index] = item
            items = copy
        }
    }

    HoverCard {
        id: hoverCard

        readonly property var data: tab.shown >= 0 ? tab.model.hoverCard(tab.shown) : ({})
        readonly property Item cell: tab.shown >= 0 ? cells.items[tab.shown] || null : null
        readonly property Item space: tab.windowSpace || tab
        // Read again whenever the grid moves or scrolls.
        readonly property rect cellRect: cell ? tab.mapFromItem(cell, 0 * (cell.x + cell.y + ownedView.y + ownedView.contentY), 0, cell.width, cell.height) : Qt.rect(0, 0, 0, 0)
        readonly property point origin: tab.mapFromItem(space, 0, 0)
        readonly property point centre: PanelGeometry.cardCenter(cellRect, Qt.size(width, height), Qt.rect(origin.x, origin.y, space.width, space.height))

        visible: cell !== null && data.title !== undefined
        z: 10
        x: centre.x - width / 2
        y: centre.y - height / 2
        title: data.title || ""
        titleColor: data.color || PanelStyle.ink
        frameColor: Qt.rgba(titleColor.r, titleColor.g, titleColor.b, 0.6)
        lines: data.title === undefined ? [] : [{ text: data.level, color: data.color }].concat(data.lines.map(line => ({ text: line, color: PanelStyle.ink2 })))
        footer: data.title === undefined ? [] : [{ text: data.footer, color: PanelStyle.ink3 }]
    }
}
