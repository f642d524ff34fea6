import QtQuick
import Kestrovan.Panel

// A pixel caption: the text in capitals on one line, cut short when it does not fit.
Text {
    property string label

    text: label.toUpperCase()
    color: PanelStyle.ink
    font: PanelStyle.label(PanelStyle.deviceScale)
    maximumLineCount: 1
    elide: Text.ElideRight
    wrapMode: Text.NoWrap
}
