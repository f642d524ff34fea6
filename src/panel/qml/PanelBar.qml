import QtQuick
import Kestrovan.Panel

// A capsule progress bar over the width it is given: the share of `fraction`
// (clamped; a negative or not-a-number fraction draws none) over the track.
Item {
    id: bar

    property real fraction
    property color color: PanelStyle.cyan
    property real barHeight: 6

    implicitHeight: barHeight
    height: barHeight

    Rectangle {
        anchors.fill: parent
        radius: bar.barHeight / 2
        color: PanelStyle.barTrack
    }
    Rectangle {
        readonly property real fill: PanelStyle.barFill(bar.fraction) * bar.width
        visible: fill > 0
        width: Math.max(fill, bar.barHeight)
        height: bar.barHeight
        radius: bar.barHeight / 2
        color: bar.color
    }
}
