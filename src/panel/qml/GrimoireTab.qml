pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Kestrovan.Panel

// The Grimoire tab: the collection book in captioned sections of square
// tiles, twelve to a row: the sprite of each discovered thing (a boss with
// its stage in the corner), "?" for the rest and for the spirit hint. The
// pointer on a discovered tile or on the hint shows its hover card, placed
// above or below it inside the panel and never taking the pointer; a click
// on the hint opens the Spirits tab.
//
// Bound by the panel root:
//   model: GrimoireTabModel   the snapshot's book, with the open-spirits hook
//   scrolls: bool             false in still mode: no scrolling, the sections
//                             from the top, clipped to the tab
//   windowSpace: Item         the panel's root item, the space the hover
//                             card stays inside; the tab itself without one
Item {
    id: tab

    required property GrimoireTabModel model
    property bool scrolls: true
    property Item windowSpace: null
    // The tile under the pointer ("<section>:<entry>"), or "". A tile is
    // known by its place: two entries with one key stay two tiles.
    property string hovered: ""
    readonly property string shown: hovered !== "" ? hovered : model.shownHovered
    // Twelve square tiles 4 pt apart across the book (2 pt kept on the right),
    // a whole number of points each: the layout rounds a column up to whole
    // points, and twelve fractional ones would run into the scroll mark.
    readonly property real tileSize: Math.max(10, Math.floor((width - 2 - 44) / 12))

    implicitWidth: 440
    implicitHeight: scrolls ? 380 : book.implicitHeight

    Flickable {
        id: pages
        // Reaches 2 pt above the tab so the clip keeps the first caption's
        // pixel glyphs whole; the book starts 2 pt down.
        anchors.fill: parent
        anchors.topMargin: -2
        contentWidth: width
        contentHeight: book.implicitHeight + 2
        interactive: tab.scrolls && contentHeight > height
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: book
            y: 2
            width: pages.width - 2
            spacing: 0

            Repeater {
                model: tab.model.sections

                ColumnLayout {
                    id: section

                    required property var modelData

                    Layout.fillWidth: true
                    spacing: 0

                    PanelLabel {
                        Layout.fillWidth: true
                        Layout.topMargin: section.modelData.topSpace ? 10 : 0
                        Layout.bottomMargin: 6
                        label: section.modelData.header
                        color: PanelStyle.ink2
                    }
                    Text {
                        visible: section.modelData.noBosses
                        Layout.fillWidth: true
                        text: PanelText.ui("ui.grimoire.noBosses")
                        color: PanelStyle.ink3
                        font: PanelStyle.text(16)
                        wrapMode: Text.WordWrap
                    }
                    GridLayout {
                        visible: !section.modelData.noBosses
                        Layout.fillWidth: true
                        columns: 12
                        columnSpacing: 4
                        rowSpacing: 4

                        Repeater {
                            model: section.modelData.tiles

                            Item {
                                id: tile

                                required property var modelData

                                objectName: "grimoire-" + modelData.tile
                                Layout.fillWidth: false
                                Layout.minimumWidth: 10
                                Layout.preferredWidth: tab.tileSize
                                Layout.preferredHeight: tab.tileSize
                                Accessible.role: modelData.hint ? Accessible.Button : Accessible.StaticText
                                Accessible.name: modelData.label

                                Rectangle {
                                    anchors.fill: parent
                                    radius: 6
                                    color: PanelStyle.cell
                                }
                                Rectangle {
                                    anchors.fill: parent
                                    anchors.margins: 0.5
                                    radius: 5.5
                                    color: "transparent"
                                    border.width: 1
                                    border.color: tile.modelData.border
                                }
                                FittedSprite {
                                    visible: tile.modelData.icon !== ""
                                    anchors.centerIn: parent
                                    source: tile.modelData.icon
                                    box: Qt.size(Math.max(0, tile.width - 4), Math.max(0, tile.height - 4))
                                }
                                PixelText {
                                    visible: tile.modelData.icon === ""
                                    anchors.centerIn: parent
                                    text: "?"
                                    color: PanelStyle.ink3
                                    size: 8
                                }
                                // The boss's stage with a hard shadow, bottom-right.
                                Item {
                                    visible: tile.modelData.badge !== ""
                                    anchors.right: parent.right
                                    anchors.bottom: parent.bottom
                                    anchors.margins: 2
                                    width: badge.implicitWidth + 1
                                    height: badge.implicitHeight + 1

                                    PixelText {
                                        x: 1
                                        y: 1
                                        text: tile.modelData.badge
                                        color: PanelStyle.bg
                                        size: 6
                                    }
                                    PixelText {
                                        id: badge
                                        text: tile.modelData.badge
                                        color: PanelStyle.ink
                                        size: 6
                                    }
                                }
                                TapHandler {
                                    onTapped: tab.model.activate(tile.modelData.tile)
                                }
                                HoverHandler {
                                    onHoveredChanged: {
                                        if (hovered && tile.modelData.hoverable) {
                                            tab.hovered = tile.modelData.tile
                                        } else if (tab.hovered === tile.modelData.tile) {
                                            tab.hovered = ""
                                        }
                                    }
                                }
                                Component.onCompleted: tiles.set(modelData.tile, tile)
                            }
                        }
                    }
                }
            }
        }
    }

    // While the book is longer than the view: the row cut at the bottom
    // fades out, so it reads as more to come rather than a broken tile, and a
    // mark in the 2 pt kept on the right shows where the view lies.
    Rectangle {
        visible: pages.contentHeight > pages.height && !pages.atYEnd
        x: 0
        y: pages.y + pages.height - height
        width: tab.width - 2
        height: 16
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(PanelStyle.panel.r, PanelStyle.panel.g, PanelStyle.panel.b, 0) }
            GradientStop { position: 1; color: PanelStyle.panel }
        }
    }
    Rectangle {
        objectName: "grimoireScrollMark"
        visible: pages.contentHeight > pages.height
        x: tab.width - width
        y: pages.y + pages.visibleArea.yPosition * pages.height
        width: 2
        height: pages.visibleArea.heightRatio * pages.height
        radius: 1
        color: PanelStyle.line
    }

    // The tiles by place, for placing the hover card.
    QtObject {
        id: tiles
        property var items: ({})
        function set(name, item) {
            let copy = Object.assign({}, items)
            copy[name] = item
            items = copy
        }
    }

    HoverCard {
        id: hoverCard

        readonly property var data: tab.shown !== "" ? tab.model.hoverCard(tab.shown) : ({})
        readonly property Item cell: tab.shown !== "" ? tiles.items[tab.shown] || null : null
        readonly property Item space: tab.windowSpace || tab
        // Read again whenever the book scrolls.
        readonly property rect cellRect: cell ? tab.mapFromItem(cell, 0 * (pages.contentY + pages.height + book.implicitHeight + book.width + cell.x + cell.y + cell.width), 0, cell.width, cell.height) : Qt.rect(0, 0, 0, 0)
        readonly property point origin: tab.mapFromItem(space, 0, 0)
        readonly property point centre: PanelGeometry.cardCenter(cellRect, Qt.size(width, height), Qt.rect(origin.x, origin.y, space.width, space.height))

        // Only for a tile in view.
        readonly property bool inView: cellRect.y + cellRect.height > 0 && cellRect.y < tab.height

        objectName: "grimoireHoverCard"
        visible: cell !== null && inView && data.title !== undefined
        z: 10
        x: centre.x - width / 2
        y: centre.y - height / 2
        showsIcon: true
        image: data.icon || ""
        title: data.title || ""
        titleColor: data.color || PanelStyle.ink
        frameColor: data.border || PanelStyle.line
        lines: data.lines || []
    }
}
