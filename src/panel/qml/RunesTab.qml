pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Kestrovan.Panel

// The rebirth box (what a rebirth pays and where the next run starts, or why
// it is locked, with its button) over the rune shop: one row per rune with
// its level and a buy button showing the price.
ColumnLayout {
    id: tab

    required property RunesTabModel model

    spacing: 0

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: box.implicitHeight + 16
        radius: 10
        color: PanelStyle.cell
        border.color: PanelStyle.gap
        border.width: 1

        RowLayout {
            id: box
            anchors.fill: parent
            anchors.leftMargin: 10
            anchors.rightMargin: 10
            anchors.topMargin: 8
            anchors.bottomMargin: 8
            spacing: 8

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0

                PanelLabel {
                    Layout.bottomMargin: 6
                    Layout.fillWidth: true
                    label: PanelText.ui("ui.runes.rebirthNow")
                    color: PanelStyle.ink2
                }
                RowLayout {
                    visible: tab.model.canRebirth
                    Layout.bottomMargin: 4
                    spacing: 8

                    PixelText {
                        text: tab.model.payText
                        color: PanelStyle.yellow
                        // Two grids, 16 device pixels, at 100 %.
                        size: 13
                    }
                    Rectangle {
                        visible: tab.model.worthIt
                        implicitWidth: worth.implicitWidth + 12
                        implicitHeight: worth.implicitHeight + 8
                        radius: 4
                        color: PanelStyle.yellow

                        PixelText {
                            id: worth
                            anchors.centerIn: parent
                            text: PanelText.ui("ui.runes.worthIt")
                            color: PanelStyle.bg
                            size: 7
                        }
                    }
                }
                Text {
                    Layout.fillWidth: true
                    text: tab.model.bodyText
                    color: PanelStyle.ink2
                    font: PanelStyle.text(16)
                    wrapMode: Text.WordWrap
                }
            }
            PanelButton {
                objectName: "rebirthButton"
                text: PanelText.ui("ui.runes.rebirth")
                fill: PanelStyle.yellow
                ink: PanelStyle.bg
                enabled: tab.model.canRebirth
                onClicked: tab.model.requestRebirth()
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: 10
        Layout.bottomMargin: 2

        PanelLabel {
            Layout.fillWidth: true
            label: PanelText.ui("ui.runes.shop")
            color: PanelStyle.ink2
        }
        PanelLabel {
            label: tab.model.runesText
            color: PanelStyle.yellow
        }
    }

    Repeater {
        model: tab.model.rows

        ColumnLayout {
            id: entry

            required property var modelData
            required property int index

            Layout.fillWidth: true
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 6
                Layout.bottomMargin: 6
                spacing: 8

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2

                    PixelText {
                        text: entry.modelData.name
                        color: PanelStyle.ink
                        size: 8
                    }
                    Text {
                        Layout.fillWidth: true
                        text: entry.modelData.summary
                        color: PanelStyle.ink2
                        font: PanelStyle.text(16)
                        maximumLineCount: 1
                        elide: Text.ElideRight
                    }
                }
                Item {
                    Layout.minimumWidth: 4
                }
                PanelLabel {
                    label: entry.modelData.level
                    color: PanelStyle.ink2
                }
                GhostButton {
                    text: entry.modelData.price
                    ink: PanelStyle.yellow
                    minimumLabelWidth: 64
                    enabled: entry.modelData.affordable
                    onClicked: tab.model.requestBuy(entry.modelData.rune)
                }
            }
            Rectangle {
                visible: entry.index < tab.model.rows.length - 1
                Layout.fillWidth: true
                implicitHeight: 1
                color: PanelStyle.gap
            }
        }
    }
}
