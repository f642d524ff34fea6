pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Kestrovan.Panel

// The Spirits tab: the mana summary with today's earned mana, one row per
// agent (portrait, names, status, a notice after a failed attempt, connect
// or disconnect), the privacy note with its link and how mana is earned.
// While a connection runs every button is disabled.
//
// The panel root binds:
//   model   the SpiritsTabModel (required)
//   width:  the tab area's; the height is the tab's own (implicitHeight).
// The tab tells the model while it is on screen, for the 30 s rebuild.
ColumnLayout {
    id: tab

    required property SpiritsTabModel model

    spacing: 0

    WindowVisibility {
        onChanged: shown => tab.model.setShown(shown && tab.visible)
    }
    onVisibleChanged: model.setShown(visible)
    Component.onDestruction: model.setShown(false)

    // The mana line: the total beside a bar of the spirits' shares, then each
    // spirit's mana and the trailing text.
    component ManaSummary: Rectangle {
        id: summary

        property string total
        property var spirits: []
        property string trailing

        implicitHeight: lines.implicitHeight + 12
        radius: 8
        color: PanelStyle.cell
        Accessible.role: Accessible.StaticText
        Accessible.name: total + " " + trailing

        ColumnLayout {
            id: lines
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            anchors.topMargin: 6
            anchors.bottomMargin: 6
            spacing: 4

            RowLayout {
                Layout.fillWidth: true
                spacing: 8

                PixelText {
                    text: summary.total
                    color: PanelStyle.ink2
                    size: 7
                }
                Rectangle {
                    id: bar
                    Layout.fillWidth: true
                    implicitHeight: 6
                    radius: 3
                    color: PanelStyle.barTrack
                    clip: true

                    Row {
                        Repeater {
                            model: summary.spirits

                            Rectangle {
                                required property var modelData
                                width: PanelStyle.barFill(modelData.fraction) * bar.width
                                height: bar.height
                                color: modelData.color
                            }
                        }
                    }
                }
            }
            RowLayout {
                visible: summary.spirits.length > 0 || summary.trailing !== ""
                Layout.fillWidth: true
                spacing: 12

                Repeater {
                    model: summary.spirits

                    Text {
                        required property var modelData
                        text: modelData.text
                        color: modelData.color
                        font: PanelStyle.text(15)
                    }
                }
                Item {
                    Layout.fillWidth: true
                }
                Text {
                    objectName: "earned"
                    text: summary.trailing
                    color: PanelStyle.ink3
                    font: PanelStyle.text(15)
                }
            }
        }
    }

    ManaSummary {
        Layout.fillWidth: true
        Layout.bottomMargin: 4
        total: tab.model.manaTotal
        spirits: tab.model.manaSpirits
        trailing: tab.model.earned
    }

    Repeater {
        model: tab.model.rows

        ColumnLayout {
            id: entry

            required property var modelData

            Layout.fillWidth: true
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 7
                Layout.bottomMargin: 7
                spacing: 10

                Rectangle {
                    implicitWidth: 32
                    implicitHeight: 32
                    radius: 6
                    color: PanelStyle.cell
                    Accessible.ignored: true

                    FittedSprite {
                        anchors.centerIn: parent
                        source: entry.modelData.portrait
                        box: Qt.size(28, 28)
                        opacity: entry.modelData.connected ? 1 : 0.45
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: 6
                        color: "transparent"
                        border.width: 1
                        border.color: Qt.rgba(entry.modelData.spiritColor.r, entry.modelData.spiritColor.g,
                                              entry.modelData.spiritColor.b, entry.modelData.connected ? 0.6 : 0.3)
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2

                    Row {
                        spacing: 6

                        Text {
                            id: agentName
                            text: entry.modelData.agentName
                            color: PanelStyle.ink
                            font: PanelStyle.text(18)
                        }
                        Text {
                            anchors.baseline: agentName.baseline
                            text: entry.modelData.spiritName
                            color: PanelStyle.ink2
                            font: PanelStyle.text(15)
                        }
                    }
                    Text {
                        Layout.fillWidth: true
                        text: entry.modelData.status
                        color: [PanelStyle.ink2, PanelStyle.green, PanelStyle.amber][entry.modelData.tone]
                        font: PanelStyle.text(15)
                        maximumLineCount: 1
                        elide: Text.ElideRight
                    }
                    Text {
                        visible: entry.modelData.notice !== ""
                        Layout.fillWidth: true
                        text: entry.modelData.notice
                        color: PanelStyle.yellow
                        font: PanelStyle.text(15)
                        wrapMode: Text.WordWrap
                    }
                }
                Item {
                    Layout.minimumWidth: 8
                }
                PanelButton {
                    objectName: "connect-" + entry.modelData.agent
                    visible: !entry.modelData.connected
                    text: entry.modelData.buttonTitle
                    fill: PanelStyle.cyan
                    ink: PanelStyle.bg
                    enabled: !tab.model.connecting
                    onClicked: tab.model.connectAgent(entry.modelData.agent)
                }
                GhostButton {
                    objectName: "disconnect-" + entry.modelData.agent
                    visible: entry.modelData.connected
                    text: entry.modelData.buttonTitle
                    enabled: !tab.model.connecting
                    onClicked: tab.model.disconnectAgent(entry.modelData.agent)
                }
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: PanelStyle.gap
            }
        }
    }

    Text {
        objectName: "privacy"
        Layout.fillWidth: true
        Layout.topMargin: 8
        text: tab.model.privacyText
        textFormat: Text.StyledText
        linkColor: PanelStyle.cyan
        color: PanelStyle.ink3
        font: PanelStyle.text(15)
        wrapMode: Text.WordWrap
        // Only the model's own address is ever opened.
        onLinkActivated: tab.model.openReadsLink()

        HoverHandler {
            cursorShape: parent.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor
        }
    }
    Text {
        Layout.fillWidth: true
        Layout.topMargin: 8
        text: tab.model.howManaText
        color: PanelStyle.ink3
        font: PanelStyle.text(15)
        wrapMode: Text.WordWrap
    }
}
