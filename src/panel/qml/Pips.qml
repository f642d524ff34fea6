pragma ComponentBehavior: Bound

import QtQuick
import Kestrovan.Panel

// Five level lights: the first `level` lit in the colour, the rest dark.
// The lights are all 7 pt tall, so the row centres them without anchors (a
// light anchored to its parent warns while the model replaces it).
Row {
    id: pips

    property real level
    property color color: PanelStyle.cyan

    spacing: 2

    Repeater {
        model: PanelStyle.pips(pips.level)
        PixelBox {
            required property bool modelData
            objectName: modelData ? "pipLit" : "pipOff"
            width: 7
            height: 7
            radius: 2
            color: modelData ? pips.color : PanelStyle.pipOff
        }
    }
}
