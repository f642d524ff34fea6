import QtQuick

// A stand-in for the panel's content: the rounded body and one line of text.
// It fills its window, its corners as round as the panel's at that width.
Rectangle {
    width: parent ? parent.width : 460
    height: parent ? parent.height : 300
    radius: 12 * width / 460
    color: "#121230"
    Rectangle {
        x: 20; y: 20; width: 120; height: 40
        color: "#ff3b75"
    }
    Text {
        x: 20; y: 80
        text: "panel"
        color: "#eef0ff"
        font.pixelSize: 24
    }
}
