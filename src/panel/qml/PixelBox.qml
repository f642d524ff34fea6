pragma ComponentBehavior: Bound

import QtQuick
import Kestrovan.Panel

// A small rounded rectangle drawn whole at any scale. The software scene
// graph draws a rounded rectangle as four corner images and the bands
// between them, each on whole units of the item's own coordinates; where a
// point is not a whole number of device pixels (Text size 125 % on a 1.75
// screen is 2.1875 pixels a point) those units fall between pixels and the
// pieces part, a dark line through the shape. Here the rectangle is drawn in
// units of one device pixel, its size and radius rounded to whole pixels.
Item {
    id: box

    property real radius
    property color color
    // Device pixels a point.
    readonly property real ratio: PanelStyle.deviceScale

    implicitWidth: 6
    implicitHeight: 6

    Rectangle {
        width: Math.max(1, Math.round(box.width * box.ratio))
        height: Math.max(1, Math.round(box.height * box.ratio))
        radius: Math.round(box.radius * box.ratio)
        color: box.color
        transform: Scale {
            xScale: 1 / box.ratio
            yScale: 1 / box.ratio
        }
    }
}
