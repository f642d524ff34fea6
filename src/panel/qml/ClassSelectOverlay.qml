pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Kestrovan.Panel

// The class choice over the whole panel: a title (with a back button when
// choosing a rebirth), the introduction of its mode and one card per class.
// It draws no ground of its own.
Item {
    id: overlay

    required property ClassSelectModel model

    implicitWidth: 460
    implicitHeight: stack.implicitHeight + 28

    ColumnLayout {
        id: stack
        anchors.fill: parent
        anchors.margins: 14
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.minimumHeight: 28

            PixelText {
                Layout.alignment: Qt.AlignVCenter
                text: PanelText.ui("ui.class.title")
                color: PanelStyle.ink
                // Two grids, 16 device pixels, at 100 %.
                size: 13
            }
            Item {
                Layout.fillWidth: true
            }
            GhostButton {
                visible: overlay.model.rebirth
                Layout.alignment: Qt.AlignVCenter
                text: PanelText.ui("ui.class.back")
                ink: PanelStyle.ink
                onClicked: overlay.model.requestBack()
            }
        }
        Text {
            Layout.fillWidth: true
            Layout.topMargin: 6
            text: overlay.model.intro
            color: PanelStyle.ink2
            font: PanelStyle.text(17)
            wrapMode: Text.WordWrap
        }
        RowLayout {
            Layout.fillWidth: true
            // As tall as the tallest card: the cards' stretching stays inside the row.
            Layout.fillHeight: false
            Layout.topMargin: 10
            spacing: 6

            Repeater {
                model: overlay.model.cards

                Rectangle {
                    id: card

                    required property var modelData

                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                    implicitHeight: content.implicitHeight + 16
                    radius: 10
                    color: PanelStyle.cell
                    border.width: 1
                    border.color: hover.hovered ? PanelStyle.cyan : PanelStyle.gap

                    HoverHandler {
                        id: hover
                    }

                    ColumnLayout {
                        id: content
                        anchors.fill: parent
                        anchors.topMargin: 8
                        anchors.bottomMargin: 8
                        anchors.leftMargin: 4
                        anchors.rightMargin: 4
                        spacing: 0

                        Item {
                            id: pick

                            Layout.fillWidth: true
                            Layout.fillHeight: true
                            implicitHeight: pickContent.implicitHeight
                            Accessible.role: Accessible.Button
                            Accessible.name: card.modelData.name

                            ColumnLayout {
                                id: pickContent
                                anchors.left: parent.left
                                anchors.right: parent.right
                                spacing: 0

                                Item {
                                    Layout.fillWidth: true
                                    implicitHeight: 64

                                    PortraitImage {
                                        anchors.horizontalCenter: parent.horizontalCenter
                                        anchors.bottom: parent.bottom
                                        source: card.modelData.portrait
                                        spriteScale: 2
                                        glow: false
                                    }
                                }
                                PixelText {
                                    Layout.alignment: Qt.AlignHCenter
                                    Layout.topMargin: 4
                                    text: card.modelData.name
                                    color: card.modelData.color
                                    size: 7
                                }
                                Text {
                                    Layout.fillWidth: true
                                    Layout.topMargin: 4
                                    text: card.modelData.summary
                                    color: PanelStyle.ink2
                                    font: PanelStyle.text(14)
                                    horizontalAlignment: Text.AlignHCenter
                                    lineHeightMode: Text.FixedHeight
                                    lineHeight: fontInfo.pixelSize * 1.2 - 2
                                    wrapMode: Text.WordWrap
                                }
                            }
                            MouseArea {
                                anchors.fill: parent
                                onClicked: overlay.model.requestChoose(card.modelData.heroClass)
                            }
                        }
                        Rectangle {
                            Layout.alignment: Qt.AlignHCenter
                            Layout.topMargin: 6
                            implicitWidth: lookText.implicitWidth + 16
                            implicitHeight: lookText.implicitHeight + 10
                            radius: 5
                            color: PanelStyle.panel
                            border.width: 1
                            border.color: PanelStyle.line
                            Accessible.role: Accessible.Button
                            Accessible.name: lookText.text

                            PixelText {
                                id: lookText
                                anchors.centerIn: parent
                                text: PanelText.ui("ui.look.button")
                                color: PanelStyle.ink2
                                size: 6
                            }
                            MouseArea {
                                anchors.fill: parent
                                onClicked: overlay.model.requestLook(card.modelData.heroClass)
                            }
                        }
                    }
                }
            }
        }
        Item {
            Layout.fillHeight: true
        }
    }
}
