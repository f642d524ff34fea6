pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Kestrovan.Panel

// The status-icon tiles in their fixed order: each icon's mask at its own
// size, cyan on the selected tile and ink on the others, with its name as
// tooltip. A click reports the tile's index through `chosen`, the selected
// tile's too. A tile without a picture still shows its ground and border.
Row {
    id: picker

    // The icons' raw names and their tooltips, in order.
    property var icons: []
    property var tips: []
    property int selected: -1

    signal chosen(int index)

    spacing: 4

    Repeater {
        model: picker.icons

        PanelBox {
            id: tile

            required property string modelData
            required property int index
            readonly property bool isSelected: index === picker.selected
            readonly property string tip: picker.tips[index] ?? ""

            // A delegate being removed has no parent for its last updates.
            anchors.verticalCenter: parent ? parent.verticalCenter : undefined
            width: 34
            height: 26
            radius: 6
            color: isSelected ? PanelStyle.selectedTile : PanelStyle.cell
            borderWidth: 1
            borderColor: isSelected ? PanelStyle.cyan : PanelStyle.gap
            Accessible.role: Accessible.Button
            Accessible.name: tip
            Accessible.selected: isSelected
            ToolTip.visible: hover.hovered && tip !== ""
            ToolTip.text: tip
            ToolTip.delay: 500

            SpriteImage {
                anchors.centerIn: parent
                source: "image://panelart/status/" + tile.modelData + "/"
                        + (tile.isSelected ? PanelStyle.cyan : PanelStyle.ink).toString().substring(1)
            }
            HoverHandler {
                id: hover
            }
            MouseArea {
                anchors.fill: parent
                onClicked: picker.chosen(tile.index)
            }
        }
    }
}
