pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrovan.Panel

// The running game at a glance: the battle scene with the hero's health over
// it, the mana line (a way to the Spirits tab), the level, stage, gold and
// rest boxes, and the boss card at a boss gate or else the stall card.
ColumnLayout {
    id: tab

    required property BattleTabModel model
    // What the scene box shows, 438 x 144 pt.
    default property alias scene: sceneHolder.data

    spacing: 8

    component StatBox: PanelBox {
        id: box

        property string key
        property string value
        property color valueColor: PanelStyle.ink
        default property alias below: extra.data
        // The face size of the row's captions (PixelText.rowPixels).
        property int rowPixels: 0
        // The largest captions' face size at which the value fits the box
        // with its right padding: where even the captions' own size is too
        // wide ("2 hr, 25 min" on a screen of 1.4), the row's captions step
        // down with it so the value stays as large as its caption.
        readonly property int fitPixels: {
            const pixels = PanelStyle.facePixels(7, PanelStyle.deviceScale);
            if (column.width <= 0) {
                return pixels;
            }
            const room = Math.floor((column.width + 8) * PanelStyle.deviceScale + 1e-6);
            return PanelStyle.rowFacePixels(pixels, at => PanelStyle.facePixelWidth(box.value, at) <= room);
        }

        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.preferredWidth: 1
        implicitHeight: column.implicitHeight + 12
        radius: 8
        color: PanelStyle.cell

        ColumnLayout {
            id: column
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            anchors.topMargin: 6
            spacing: 0

            PanelLabel {
                Layout.fillWidth: true
                Layout.bottomMargin: 2
                label: PanelText.ui(box.key)
                color: PanelStyle.ink2
                rowPixels: box.rowPixels
            }
            // Wider than the box at its own size ("1 min" at 125 %), or
            // even at its captions' size ("2 hr, 25 min"), the value takes
            // the box's right padding before it steps down a size or is cut,
            // so a short value keeps the size of its row's others: its
            // letters are never scaled by a fraction.
            PixelText {
                id: valueText
                objectName: "statValue"
                Layout.fillWidth: true
                Layout.topMargin: 2
                Layout.bottomMargin: 2
                Layout.rightMargin: -Math.max(0, Math.min(8, valueText.implicitWidth - column.width))
                text: box.value
                color: box.valueColor
                size: 10
                rowPixels: box.rowPixels
                fit: true
                elide: true
            }
            ColumnLayout {
                id: extra
                Layout.fillWidth: true
                spacing: 0
            }
        }
    }

    component SubLine: Text {
        Layout.fillWidth: true
        color: PanelStyle.ink3
        font: PanelStyle.text(15)
        maximumLineCount: 1
        elide: Text.ElideRight
    }

    Rectangle {
        objectName: "sceneBox"
        Layout.fillWidth: true
        implicitHeight: 144
        radius: 10
        color: "black"
        clip: true

        Item {
            id: sceneHolder
            width: 438
            height: 144
            anchors.centerIn: parent
        }

        Rectangle {
            objectName: "healthHUD"
            x: 8
            y: 8
            width: hud.implicitWidth + 16
            height: hud.implicitHeight + 6
            radius: 6
            color: Qt.rgba(0, 0, 0, 0.55)
            Accessible.role: Accessible.StaticText
            Accessible.name: PanelText.ui("ui.battle.hp") + " " + tab.model.healthText

            RowLayout {
                id: hud
                anchors.centerIn: parent
                spacing: 6

                PixelText {
                    text: PanelText.ui("ui.battle.hp")
                    color: PanelStyle.ink2
                    size: 7
                }
                PanelBar {
                    objectName: "healthBar"
                    Layout.preferredWidth: 90
                    fraction: tab.model.healthFraction
                    color: tab.model.healthColor
                    barHeight: 6
                }
                Text {
                    text: tab.model.healthText
                    color: PanelStyle.ink
                    font: PanelStyle.text(15)
                }
                Text {
                    visible: tab.model.shieldText !== ""
                    text: tab.model.shieldText
                    color: PanelStyle.cyan
                    font: PanelStyle.text(15)
                }
            }
        }
    }

    ManaSummary {
        objectName: "manaLine"
        visible: tab.model.hasMana
        Layout.fillWidth: true
        total: tab.model.manaTotal
        spirits: tab.model.manaSpirits

        MouseArea {
            id: manaArea
            anchors.fill: parent
            hoverEnabled: true
            onClicked: tab.model.requestSpirits()
        }
        ToolTip {
            visible: manaArea.containsMouse
            text: PanelText.ui("ui.battle.manaHelp")
            delay: 500
        }
    }

    RowLayout {
        id: stats
        objectName: "stats"
        // One face size for the four captions.
        readonly property int captionPixels: Math.min(level.fitPixels, stage.fitPixels, gold.fitPixels, rest.fitPixels)
        Layout.fillWidth: true
        Layout.preferredHeight: Math.max(level.implicitHeight, stage.implicitHeight, gold.implicitHeight, rest.implicitHeight)
        spacing: 6

        StatBox {
            id: level
            rowPixels: stats.captionPixels
            key: "ui.battle.level"
            value: tab.model.levelText

            PanelBar {
                Layout.fillWidth: true
                Layout.topMargin: 3
                fraction: tab.model.xpFraction
                color: PanelStyle.cyan
                barHeight: 6
            }
        }
        StatBox {
            id: stage
            rowPixels: stats.captionPixels
            key: "ui.battle.stage"
            value: tab.model.stageText

            Repeater {
                model: tab.model.stageLines

                SubLine {
                    required property string modelData
                    text: modelData
                }
            }
        }
        StatBox {
            id: gold
            rowPixels: stats.captionPixels
            key: "ui.battle.gold"
            value: tab.model.goldText
            valueColor: PanelStyle.yellow

            SubLine {
                text: tab.model.forgeText
            }
        }
        StatBox {
            id: rest
            rowPixels: stats.captionPixels
            key: "ui.battle.rest"
            value: tab.model.restText
            valueColor: PanelStyle.violet

            SubLine {
                text: tab.model.restLine
            }
        }
    }

    Rectangle {
        objectName: "bossCard"
        visible: tab.model.card === BattleTabModel.BossCard
        Layout.fillWidth: true
        implicitHeight: bossRow.implicitHeight + 16
        radius: 10
        border.color: PanelStyle.bossBorder
        border.width: 1
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: PanelStyle.bossShade }
            GradientStop { position: 1; color: PanelStyle.cell }
        }

        RowLayout {
            id: bossRow
            anchors.fill: parent
            anchors.leftMargin: 10
            anchors.rightMargin: 10
            anchors.topMargin: 8
            anchors.bottomMargin: 8
            spacing: 10

            PortraitImage {
                source: tab.model.bossPortrait
                spriteScale: 1
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2

                PanelLabel {
                    Layout.fillWidth: true
                    label: tab.model.bossTitle
                    color: PanelStyle.pink
                }
                Text {
                    Layout.fillWidth: true
                    text: tab.model.bossText
                    color: PanelStyle.ink
                    font: PanelStyle.text(18)
                    wrapMode: Text.WordWrap
                    lineHeight: Math.max(0.5, 1 - 2 / Math.max(1, fontInfo.pixelSize))
                }
            }
            PanelButton {
                objectName: "fightButton"
                visible: tab.model.bossReady
                text: PanelText.ui("ui.battle.fight")
                fill: PanelStyle.pink
                ink: "white"
                onClicked: tab.model.requestFight()
            }
        }
    }

    Rectangle {
        objectName: "stallCard"
        visible: tab.model.card === BattleTabModel.StallCard
        Layout.fillWidth: true
        implicitHeight: stallRow.implicitHeight + 16
        radius: 10
        color: PanelStyle.cell
        border.color: PanelStyle.gap
        border.width: 1

        RowLayout {
            id: stallRow
            anchors.fill: parent
            anchors.leftMargin: 10
            anchors.rightMargin: 10
            anchors.topMargin: 8
            anchors.bottomMargin: 8
            spacing: 10

            Text {
                Layout.fillWidth: true
                text: tab.model.stallText
                color: PanelStyle.ink
                font: PanelStyle.text(18)
                wrapMode: Text.WordWrap
                lineHeight: Math.max(0.5, 1 - 2 / Math.max(1, fontInfo.pixelSize))
            }
            PanelButton {
                objectName: "runesButton"
                visible: tab.model.rebirthWorthNow
                text: PanelText.ui("ui.tab.runes")
                fill: PanelStyle.yellow
                ink: PanelStyle.bg
                onClicked: tab.model.requestRunes()
            }
        }
    }
}
