import QtQuick

// A pixel sprite at an exact scale (points per image pixel), never smoothed.
// Sized from the picture's own pixels (sourceSize): an image from the art
// provider may be taken for a high-resolution one on a scaled screen, its
// implicit size divided by the screen's ratio.
Image {
    property real spriteScale: 1
    // The picture's size in its own pixels.
    readonly property size pixels: Qt.size(sourceSize.width, sourceSize.height)

    width: pixels.width * spriteScale
    height: pixels.height * spriteScale
    smooth: false
    mipmap: false
    fillMode: Image.Stretch
    Accessible.ignored: true
}
