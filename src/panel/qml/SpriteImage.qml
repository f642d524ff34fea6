import QtQuick

// A pixel sprite at an exact scale (points per image pixel), never smoothed.
Image {
    property real spriteScale: 1

    width: implicitWidth * spriteScale
    height: implicitHeight * spriteScale
    smooth: false
    mipmap: false
    fillMode: Image.Stretch
    Accessible.ignored: true
}
