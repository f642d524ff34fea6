pragma ComponentBehavior: Bound

import QtQuick
import Kestrovan.Panel

// A segmented picker: one segment per title, left to right. It keeps no
// state: `selected` is the owner's, and a click on any segment (the selected
// one too, and while dimmed) reports its index through `chosen`. Dimming
// only greys the selected segment. A segment whose entry in `available` is
// false is drawn faded and takes no clicks; without the list every segment
// may be chosen. The titles share one face size: the captions' size, or
// where the picker is wider than its `room` (points) at it, the largest
// size down at which it fits.
Row {
    id: picker

    property var titles: []
    property int selected: -1
    property bool dimmed: false
    property var available: []
    property real room: -1
    readonly property real ratio: PanelStyle.deviceScale
    readonly property int face: {
        const wide = at => titles.reduce((sum, title) => sum + Math.ceil(PanelStyle.facePixelWidth(title, at) / ratio) + 12, 0) + spacing * Math.max(0, titles.length - 1);
        return PanelStyle.rowFacePixels(PanelStyle.facePixels(7, ratio), at => room < 0 || wide(at) <= room);
    }

    signal chosen(int index)

    spacing: 2

    Repeater {
        model: picker.titles

        PanelBox {
            id: segment

            required property string modelData
            required property int index
            readonly property bool isSelected: index === picker.selected
            readonly property bool isAvailable: picker.available.length <= index || picker.available[index] === true

            // A delegate being removed has no parent for its last updates.
            anchors.verticalCenter: parent ? parent.verticalCenter : undefined
            width: label.implicitWidth + 12
            height: label.implicitHeight + 10
            radius: 4
            opacity: isAvailable ? 1 : 0.4
            color: !isSelected ? PanelStyle.cell : picker.dimmed ? PanelStyle.line : PanelStyle.cyan
            Accessible.role: Accessible.Button
            Accessible.name: modelData
            Accessible.selected: isSelected
            enabled: isAvailable

            PixelText {
                id: label
                anchors.centerIn: parent
                text: segment.modelData
                color: segment.isSelected && !picker.dimmed ? PanelStyle.bg : PanelStyle.ink2
                size: 7
                rowPixels: picker.face
            }
            MouseArea {
                anchors.fill: parent
                onClicked: picker.chosen(segment.index)
            }
        }
    }
}
