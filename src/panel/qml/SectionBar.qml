pragma ComponentBehavior: Bound

import QtQuick
import Kestrovan.Panel

// The Settings tab's page selector: one entry per title in equal shares of
// the width, the `current` one highlighted in cyan. A click reports the
// entry's index through `picked`.
Row {
    id: bar

    property var titles: []
    property int current: 0

    signal picked(int index)

    spacing: 3

    Repeater {
        id: entries
        model: bar.titles

        PanelBox {
            id: entry

            required property string modelData
            required property int index
            readonly property bool highlighted: index === bar.current

            width: (bar.width - bar.spacing * (entries.count - 1)) / Math.max(entries.count, 1)
            height: label.implicitHeight + 12
            radius: 6
            color: highlighted ? PanelStyle.selectedTile : "transparent"
            borderWidth: 1
            borderColor: highlighted ? PanelStyle.cyan : PanelStyle.gap
            Accessible.role: Accessible.PageTab
            Accessible.name: modelData
            Accessible.selected: highlighted

            PixelText {
                id: label
                anchors.centerIn: parent
                text: entry.modelData
                color: entry.highlighted ? PanelStyle.cyan : PanelStyle.ink2
                size: 7
            }
            MouseArea {
                anchors.fill: parent
                onClicked: bar.picked(entry.index)
            }
        }
    }
}
