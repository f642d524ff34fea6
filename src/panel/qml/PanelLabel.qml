import QtQuick

// A pixel caption: the text in capitals on one line, cut short when it does not fit.
Text {
    required property string label
    property color tint: PanelStyle.ink

    text: label.toUpperCase()
    color: tint
    font: PanelStyle.label()
    maximumLineCount: 1
    elide: Text.ElideRight
    wrapMode: Text.NoWrap
}
