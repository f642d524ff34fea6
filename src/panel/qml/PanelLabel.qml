import QtQuick
import Kestrovan.Panel

// A pixel caption: the text in capitals on one line, half a point between
// letters, cut short when it does not fit.
PixelText {
    property string label

    text: label.toUpperCase()
    color: PanelStyle.ink
    size: 7
    letterSpacing: 0.5
    elide: true
}
