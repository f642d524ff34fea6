pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Kestrovan.Panel

// The History tab: the runs on the left (the run in progress first, then the
// finished runs newest first) and the selected run in detail on the right.
//
// Bound by the panel's root:
//   model    HistoryTabView, fed with the snapshot, the end dates and the
//            selection (PanelState.historyRun); a row's click and Share go
//            back through it.
//   scrolls  false in the still rendering: nothing scrolls, and the decision
//            tree is aligned right and cut on the left.
// A run row whose lines are cut, and every node of the decision tree, tell
// their whole text in a tooltip under the pointer.
Item {
    id: tab

    property HistoryTabView model
    property bool scrolls: true

    implicitHeight: 360

    Flickable {
        id: list
        width: 112
        height: tab.height
        contentHeight: runs.height
        interactive: tab.scrolls
        clip: true

        Column {
            id: runs
            width: 112
            spacing: 4

            Repeater {
                model: tab.model ? tab.model.runs : []

                PanelBox {
                    id: row
                    required property var modelData
                    width: 112
                    height: rowColumn.implicitHeight + 12
                    radius: 8
                    color: PanelStyle.cell
                    borderWidth: 1
                    borderColor: modelData.on ? PanelStyle.cyan : PanelStyle.gap
                    ToolTip.visible: rowHover.hovered && (stageLine.truncated || focusLine.truncated)
                    ToolTip.text: modelData.stageLevel + "\n" + modelData.focusLine
                    ToolTip.delay: 300

                    HoverHandler {
                        id: rowHover
                    }

                    Column {
                        id: rowColumn
                        x: 7
                        y: 6
                        width: parent.width - 14
                        spacing: 2

                        Row {
                            spacing: 5
                            PortraitImage {
                                anchors.verticalCenter: parent.verticalCenter
                                source: row.modelData.bust
                            }
                            PixelText {
                                anchors.verticalCenter: parent.verticalCenter
                                text: row.modelData.title
                                color: PanelStyle.ink
                                size: 7
                            }
                        }
                        // Both numbers show: a stage or level of many digits
                        // narrows the line before it would be cut.
                        Text {
                            id: stageLine
                            objectName: "runStageLine"
                            width: parent.width
                            text: row.modelData.stageLevel
                            color: PanelStyle.ink
                            font: PanelStyle.text(16)
                            fontSizeMode: Text.HorizontalFit
                            minimumPointSize: font.pointSize * 0.7
                            minimumPixelSize: font.pixelSize * 0.7
                            elide: Text.ElideRight
                        }
                        Text {
                            id: focusLine
                            width: parent.width
                            text: row.modelData.focusLine
                            color: PanelStyle.ink2
                            font: PanelStyle.text(16)
                            elide: Text.ElideRight
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: tab.model.selectRun(row.modelData.number)
                    }
                }
            }
        }
    }

    Flickable {
        id: detailScroll
        x: 120
        width: tab.width - 120
        height: tab.height
        contentHeight: detail.height
        interactive: tab.scrolls
        clip: true

        Column {
            id: detail
            width: detailScroll.width

            Item {
                width: parent.width
                height: Math.max(headline.implicitHeight, share.implicitHeight)
                PanelLabel {
                    id: headline
                    objectName: "historyHeadline"
                    anchors.left: parent.left
                    anchors.right: share.left
                    anchors.rightMargin: 6
                    anchors.verticalCenter: parent.verticalCenter
                    label: tab.model ? tab.model.headline : ""
                    color: PanelStyle.ink2
                }
                PanelButton {
                    id: share
                    objectName: "historyShare"
                    anchors.right: parent.right
                    text: PanelText.ui("ui.history.share")
                    fill: PanelStyle.cyan
                    ink: PanelStyle.bg
                    onClicked: tab.model.shareShown()
                }
            }

            Item { width: 1; height: 8 }
            Row {
                id: tiles
                width: parent.width
                spacing: 6
                readonly property real tileWidth: (width - 18) / 4
                readonly property real tileHeight: {
                    let tallest = 0;
                    for (let i = 0; i < tileRepeater.count; ++i) {
                        const item = tileRepeater.itemAt(i);
                        if (item)
                            tallest = Math.max(tallest, item.contentHeight);
                    }
                    return tallest + 12;
                }
                Repeater {
                    id: tileRepeater
                    model: tab.model ? tab.model.tiles : []
                    PanelBox {
                        id: tile
                        required property var modelData
                        readonly property real contentHeight: tileColumn.implicitHeight
                        width: tiles.tileWidth
                        height: tiles.tileHeight
                        radius: 8
                        color: PanelStyle.cell
                        Column {
                            id: tileColumn
                            x: 8
                            y: 6
                            width: parent.width - 16
                            spacing: 2
                            PanelLabel { width: parent.width; label: tile.modelData.label; color: PanelStyle.ink2 }
                            Text {
                                width: parent.width
                                text: tile.modelData.value
                                color: PanelStyle.ink
                                font: PanelStyle.text(18)
                                fontSizeMode: Text.HorizontalFit
                                minimumPointSize: font.pointSize * 0.6
                                elide: Text.ElideRight
                            }
                            Text {
                                visible: tile.modelData.below !== ""
                                width: parent.width
                                text: tile.modelData.below
                                color: PanelStyle.ink2
                                font: PanelStyle.text(13)
                                fontSizeMode: Text.HorizontalFit
                                minimumPointSize: font.pointSize * 0.6
                                elide: Text.ElideRight
                            }
                        }
                    }
                }
            }

            Item { width: 1; height: 8 }
            PanelLabel { label: PanelText.ui("ui.history.decisions"); color: PanelStyle.ink2 }
            Item { width: 1; height: 4 }

            Rectangle {
                id: decisions
                width: parent.width
                height: 100
                radius: 8
                color: "black"
                clip: true

                Text {
                    visible: !tab.model || !tab.model.hasDecisions
                    anchors.centerIn: parent
                    text: PanelText.ui("ui.history.noDecisions")
                    color: PanelStyle.ink3
                    font: PanelStyle.text(16)
                }
                Flickable {
                    id: treeScroll
                    objectName: "decisionTree"
                    visible: tab.model !== null && tab.model.hasDecisions
                    y: 6
                    width: parent.width
                    height: 88
                    contentWidth: tree.canvasWidth
                    contentHeight: 88
                    interactive: tab.scrolls
                    flickableDirection: Flickable.HorizontalFlick
                    boundsBehavior: Flickable.StopAtBounds
                    clip: true
                    // A new run opens at its latest decisions, on the right.
                    readonly property real rightEnd: Math.max(contentWidth - width, 0)
                    property real shownRun: -1
                    onRightEndChanged: contentX = rightEnd
                    Connections {
                        target: tab.model
                        function onChanged() {
                            if (tab.model.shownNumber !== treeScroll.shownRun) {
                                treeScroll.shownRun = tab.model.shownNumber;
                                treeScroll.contentX = treeScroll.rightEnd;
                            }
                        }
                    }
                    Component.onCompleted: contentX = rightEnd

                    DecisionTreeItem {
                        id: tree
                        // Stays over the view and paints the part in sight.
                        x: treeScroll.contentX
                        width: treeScroll.width
                        height: 88
                        offset: treeScroll.contentX
                        source: tab.model
                        objectName: "decisionTreeItem"
                        readonly property string pointedName: treeHover.hovered ? nameAt(treeHover.point.position.x, treeHover.point.position.y) : ""
                        ToolTip.visible: pointedName !== ""
                        ToolTip.text: pointedName
                        ToolTip.delay: 300

                        HoverHandler {
                            id: treeHover
                        }
                    }
                }
            }

            Item { width: 1; height: 8 }
            Column {
                width: parent.width
                spacing: 4
                PanelLabel { label: PanelText.ui("ui.history.damage"); color: PanelStyle.ink2 }
                Text {
                    visible: !tab.model || tab.model.damage.length === 0
                    text: PanelText.ui("ui.history.noImpact")
                    color: PanelStyle.ink3
                    font: PanelStyle.text(16)
                }
                Repeater {
                    model: tab.model ? tab.model.damage : []
                    ImpactRow { required property var modelData; bar: modelData; width: detail.width }
                }
                Item { visible: tab.model !== null && tab.model.support.length > 0; width: 1; height: 2 }
                PanelLabel {
                    visible: tab.model !== null && tab.model.support.length > 0
                    label: PanelText.ui("ui.history.support")
                    color: PanelStyle.ink2
                }
                Repeater {
                    model: tab.model ? tab.model.support : []
                    ImpactRow { required property var modelData; bar: modelData; width: detail.width }
                }
            }

            Item { visible: kills.visible; width: 1; height: 8 }
            Column {
                id: kills
                visible: tab.model !== null && tab.model.kills.length > 0
                width: parent.width
                spacing: 4
                PanelLabel { label: PanelText.ui("ui.history.killsByKind"); color: PanelStyle.ink2 }
                Repeater {
                    model: tab.model ? tab.model.kills : []
                    Item {
                        required property var modelData
                        width: kills.width
                        height: killName.implicitHeight
                        Text {
                            id: killName
                            anchors.left: parent.left
                            anchors.right: killCount.left
                            anchors.rightMargin: 6
                            text: parent.modelData.name
                            color: PanelStyle.ink
                            font: PanelStyle.text(16)
                            elide: Text.ElideRight
                        }
                        Text {
                            id: killCount
                            anchors.right: parent.right
                            text: parent.modelData.count
                            color: PanelStyle.ink2
                            font: PanelStyle.text(16)
                        }
                    }
                }
            }
        }
    }
}
