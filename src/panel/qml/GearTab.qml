pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Kestrovan.Panel

// The Gear tab: the three slot cards, the backpack grid of ten columns with
// an upgrade badge on each better item, the forge box and the look row, and
// the hover card of the entry under the pointer (or of the model's
// shownHovered entry while the pointer is over none), placed above or below
// it inside the panel, never taking the pointer.
//
// Bound by the panel root:
//   model: GearTabModel   the snapshot's gear, with the equip, forge and
//                         open-look hooks
//   windowSpace: Item     the panel's root item, the space the hover card
//                         stays inside; the tab itself without one
Item {
    id: tab

    required property GearTabModel model
    property Item windowSpace: null
    // The key of the entry under the pointer, or "". It is looked up from
    // the pointer's place whenever the pointer moves and whenever the entries
    // are rebuilt or moved, so the card follows what is under the pointer and
    // never outlives the entry it described (an equipped item leaves its cell
    // without the pointer moving).
    property string hovered: ""
    readonly property string shown: hovered !== "" ? hovered : model.shownHovered
    // Ten square cells 4 pt apart across the tab.
    readonly property real cellSize: Math.max(10, (width - 36) / 10)

    implicitWidth: 440
    implicitHeight: stack.implicitHeight

    function findHovered() {
        let found = ""
        if (pointer.hovered) {
            const at = pointer.point.position
            for (const key in entries.items) {
                const item = entries.items[key]
                if (item && item.visible && item.contains(item.mapFromItem(tab, at.x, at.y))) {
                    found = key
                    break
                }
            }
        }
        hovered = found
    }

    // The card's contents are read again on every new snapshot too: the
    // entry under a key may hold another item now.
    function refreshCard() {
        hoverCard.entryCard = shown !== "" ? model.hoverCard(shown) : ({})
    }

    onShownChanged: refreshCard()
    Component.onCompleted: refreshCard()

    // Looks again once the rebuilt or moved entries have settled.
    Timer {
        id: refind
        interval: 0
        onTriggered: tab.findHovered()
    }
    HoverHandler {
        id: pointer
        onPointChanged: tab.findHovered()
        onHoveredChanged: tab.findHovered()
    }
    Connections {
        target: tab.model
        function onChanged() {
            refind.restart()
            tab.refreshCard()
        }
    }

    ColumnLayout {
        id: stack
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            spacing: 6

            Repeater {
                model: tab.model.slotCards

                Rectangle {
                    id: slotCard

                    required property var modelData

                    objectName: "gear-" + modelData.key
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.fillHeight: true
                    implicitHeight: slotContent.implicitHeight + 16
                    radius: 10
                    color: PanelStyle.cell
                    border.width: 1
                    border.color: modelData.border

                    ColumnLayout {
                        id: slotContent
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.margins: 8
                        spacing: 0

                        PanelLabel {
                            Layout.alignment: Qt.AlignHCenter
                            Layout.maximumWidth: slotContent.width
                            label: slotCard.modelData.label
                            color: PanelStyle.ink2
                        }
                        Item {
                            Layout.alignment: Qt.AlignHCenter
                            Layout.topMargin: 2
                            Layout.bottomMargin: 4
                            implicitWidth: 36
                            implicitHeight: 36

                            SpriteImage {
                                anchors.centerIn: parent
                                source: slotCard.modelData.icon
                                spriteScale: 2
                                opacity: slotCard.modelData.hasItem ? 1 : 0.25
                            }
                        }
                        PixelText {
                            Layout.fillWidth: true
                            Layout.bottomMargin: 3
                            horizontalAlignment: Qt.AlignHCenter
                            text: slotCard.modelData.hasItem ? slotCard.modelData.name : PanelText.ui("ui.gear.empty")
                            color: slotCard.modelData.nameColor
                            size: 7
                            fit: true
                            elide: true
                        }
                        Text {
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignHCenter
                            // A blank keeps an empty card as tall as a filled one.
                            text: slotCard.modelData.hasItem ? slotCard.modelData.bonus : " "
                            color: PanelStyle.ink2
                            font: PanelStyle.text(15)
                            maximumLineCount: 1
                            elide: Text.ElideRight
                        }
                    }
                    onXChanged: refind.restart()
                    onYChanged: refind.restart()
                    Component.onCompleted: entries.set(modelData.key, slotCard)
                }
            }
        }

        RowLayout {
            id: backpackRow
            Layout.fillWidth: true
            Layout.topMargin: 10

            PanelLabel {
                id: backpackLabel
                label: tab.model.backpackHeader
                color: PanelStyle.ink2
            }
            // Takes what the label leaves, to the right, and wraps onto a
            // second line rather than lose its end when that is too narrow.
            Text {
                objectName: "gearHint"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignRight
                text: PanelText.ui("ui.gear.hint")
                color: PanelStyle.ink2
                font: PanelStyle.text(16)
                wrapMode: Text.WordWrap
            }
        }

        GridLayout {
            id: grid
            Layout.fillWidth: true
            Layout.topMargin: 8
            columns: 10
            columnSpacing: 4
            rowSpacing: 4

            Repeater {
                model: tab.model.cells

                Item {
                    id: cell

                    required property var modelData
                    required property int index
                    readonly property bool pointed: tab.hovered === modelData.key

                    objectName: "gear-" + modelData.key
                    Layout.fillWidth: false
                    Layout.minimumWidth: 10
                    Layout.preferredWidth: tab.cellSize
                    Layout.preferredHeight: tab.cellSize
                    enabled: modelData.hasItem
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData.key

                    Rectangle {
                        anchors.fill: parent
                        radius: 6
                        color: cell.pointed && cell.modelData.hasItem ? PanelStyle.gap : PanelStyle.cell
                        border.width: 1
                        border.color: cell.modelData.border
                    }
                    FittedSprite {
                        visible: cell.modelData.hasItem
                        anchors.centerIn: parent
                        source: cell.modelData.icon
                        box: Qt.size(Math.max(0, cell.width - 4), Math.max(0, cell.height - 4))
                    }
                    // 8 x 7 pt, 3 pt in from the corner, its outline round it.
                    UpgradeBadge {
                        visible: cell.modelData.upgrade
                        x: parent.width - 8 - 3 - margin
                        y: 3 - margin
                        width: 8 + 2 * margin
                        height: 7 + 2 * margin
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: tab.model.requestEquip(cell.index)
                    }
                    onXChanged: refind.restart()
                    onYChanged: refind.restart()
                    Component.onCompleted: entries.set(modelData.key, cell)
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.topMargin: 10
            implicitHeight: forgeRow.implicitHeight + 16
            radius: 10
            color: PanelStyle.cell
            border.width: 1
            border.color: PanelStyle.gap

            RowLayout {
                id: forgeRow
                anchors.fill: parent
                anchors.leftMargin: 10
                anchors.rightMargin: 10
                anchors.topMargin: 8
                anchors.bottomMargin: 8

                ColumnLayout {
                    spacing: 2
                    PanelLabel {
                        label: tab.model.forgeLevel
                        color: PanelStyle.ink2
                    }
                    Text {
                        text: tab.model.forgeBonus
                        color: PanelStyle.ink2
                        font: PanelStyle.text(16)
                    }
                }
                Item {
                    Layout.fillWidth: true
                }
                PanelButton {
                    objectName: "forgeButton"
                    text: tab.model.forgeButton
                    fill: PanelStyle.yellow
                    ink: PanelStyle.bg
                    enabled: tab.model.forgeEnabled
                    onClicked: tab.model.requestForge()
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.topMargin: 6
            implicitHeight: lookRow.implicitHeight + 6
            radius: 10
            color: PanelStyle.cell
            border.width: 1
            border.color: PanelStyle.gap

            RowLayout {
                id: lookRow
                anchors.fill: parent
                anchors.leftMargin: 10
                anchors.rightMargin: 3
                anchors.topMargin: 3
                anchors.bottomMargin: 3

                PanelLabel {
                    label: PanelText.ui("ui.gear.look")
                    color: PanelStyle.ink2
                }
                Item {
                    Layout.fillWidth: true
                }
                GhostButton {
                    objectName: "lookButton"
                    text: PanelText.ui("ui.gear.lookEdit")
                    ink: PanelStyle.ink
                    onClicked: tab.model.requestOpenLook()
                }
            }
        }
    }

    // The entries by key, for placing the hover card.
    QtObject {
        id: entries
        property var items: ({})
        function set(key, item) {
            let copy = Object.assign({}, items)
            copy[key] = item
            items = copy
        }
    }

    HoverCard {
        id: hoverCard

        property var entryCard: ({})
        readonly property Item entry: tab.shown !== "" ? entries.items[tab.shown] || null : null
        readonly property Item space: tab.windowSpace || tab
        readonly property rect cellRect: entry ? tab.mapFromItem(entry, 0 * (entry.x + entry.y + entry.width + grid.x + grid.y + stack.y + stack.implicitHeight + stack.width), 0, entry.width, entry.height) : Qt.rect(0, 0, 0, 0)
        readonly property point origin: tab.mapFromItem(space, 0, 0)
        readonly property point centre: PanelGeometry.cardCenter(cellRect, Qt.size(width, height), Qt.rect(origin.x, origin.y, space.width, space.height))

        objectName: "gearHoverCard"
        visible: entry !== null && entryCard.title !== undefined
        z: 10
        x: centre.x - width / 2
        y: centre.y - height / 2
        showsIcon: true
        image: entryCard.icon || ""
        title: entryCard.title || ""
        titleColor: entryCard.color || PanelStyle.ink
        frameColor: Qt.rgba(titleColor.r, titleColor.g, titleColor.b, 0.6)
        lines: entryCard.lines || []
    }
}
