import QtQuick
import Kestrovan.Panel

// A sprite centred in a box at a whole scale: twice its size when it fits
// so, else its own size, clipped to the box.
Item {
    id: fitted

    property alias source: sprite.source
    property size box: Qt.size(24, 24)

    implicitWidth: box.width
    implicitHeight: box.height
    clip: true

    SpriteImage {
        id: sprite
        anchors.centerIn: parent
        spriteScale: PanelGeometry.wholeScale(pixels.width, pixels.height, fitted.box)
    }
}
