import QtQuick
import Kestrovan.Panel

// A sprite crop at a scale; with `glow`, the picture whose glow was added in
// C++ (the glow address), overhanging the crop by its margin on every side
// without changing the layout size.
Item {
    id: portrait

    property url source
    property string glowSource
    property real spriteScale: 1
    property bool glow: false
    readonly property int glowPadding: 4

    readonly property bool glowing: glow && glowSource !== ""

    implicitWidth: plain.width
    implicitHeight: plain.height

    SpriteImage {
        id: plain
        source: portrait.source
        spriteScale: portrait.spriteScale
        visible: !portrait.glowing
    }
    SpriteImage {
        x: -portrait.glowPadding * portrait.spriteScale
        y: -portrait.glowPadding * portrait.spriteScale
        source: portrait.glowing ? portrait.glowSource : ""
        spriteScale: portrait.spriteScale
        visible: portrait.glowing
    }
}
