pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Kestrovan.Panel

// The hero colour editor over the whole panel: the title and class name
// with the Default and Back buttons; the live preview with its rest toggle;
// one row of swatches per colour region and the info line of the hovered
// colour (its lock condition in yellow when locked, else the hint while any
// colour is locked). A click on a swatch picks it through the model, which
// stores the new look when it changes something.
//
// Bound by the panel root:
//   model: LookOverlayModel   the class's rows, look and preview colours,
//                             with the pick, default and back actions
//   still: bool               the preview as one still picture
Item {
    id: overlay

    required property LookOverlayModel model
    property bool still: false
    // The colour id under the pointer, or "".
    property string hovered: ""
    property bool resting: false

    implicitWidth: 440
    implicitHeight: stack.implicitHeight + 28

    // A swatch face of 16 pt with rounded corners of radius r over a ground
    // of `ground`: the corners are painted over in the ground colour.
    component Corners: Rectangle {
        property real r: 4
        property color ground: PanelStyle.panel
        anchors.fill: parent
        anchors.margins: -4
        radius: r + 4
        color: "transparent"
        border.width: 4
        border.color: ground
    }

    ColumnLayout {
        id: stack
        anchors.fill: parent
        anchors.margins: 14
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.minimumHeight: 28
            spacing: 8

            PixelText {
                text: overlay.model.title.toUpperCase()
                color: PanelStyle.ink
                // Two grids, 16 device pixels, at 100 %.
                size: 13
            }
            PixelText {
                text: overlay.model.className.toUpperCase()
                color: overlay.model.classColor
                // Two grids, 16 device pixels, at 100 %.
                size: 13
            }
            Item {
                Layout.fillWidth: true
            }
            GhostButton {
                objectName: "lookDefault"
                text: PanelText.ui("ui.look.default")
                ink: PanelStyle.ink
                enabled: !overlay.model.isDefault
                onClicked: overlay.model.resetLook()
            }
            GhostButton {
                objectName: "lookBack"
                text: PanelText.ui("ui.look.back")
                ink: PanelStyle.ink
                onClicked: overlay.model.requestBack()
            }
        }

        RowLayout {
            Layout.topMargin: 10
            spacing: 14

            ColumnLayout {
                Layout.alignment: Qt.AlignTop
                spacing: 8

                Item {
                    objectName: "lookPreview"
                    Layout.alignment: Qt.AlignHCenter
                    implicitWidth: 136
                    implicitHeight: 138
                    clip: true

                    LookStageView {
                        anchors.fill: parent
                        model: overlay.model
                        resting: overlay.resting
                        running: overlay.model.running
                        still: overlay.still
                    }
                    Corners {
                        r: 10
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: 10
                        color: "transparent"
                        border.width: 1
                        border.color: PanelStyle.gap
                    }
                }
                RowLayout {
                    Layout.alignment: Qt.AlignHCenter
                    spacing: 8

                    Text {
                        text: PanelText.ui("ui.look.rest")
                        color: PanelStyle.ink2
                        font: PanelStyle.text(18)
                    }
                    // The rest switch: a pill with its knob on the right while on.
                    Rectangle {
                        objectName: "lookRestToggle"
                        implicitWidth: 30
                        implicitHeight: 16
                        radius: 8
                        color: overlay.resting ? PanelStyle.cyan : PanelStyle.gap
                        Accessible.role: Accessible.CheckBox
                        Accessible.checked: overlay.resting
                        Accessible.name: PanelText.ui("ui.look.rest")

                        Rectangle {
                            x: overlay.resting ? parent.width - width - 2 : 2
                            y: 2
                            width: 12
                            height: 12
                            radius: 6
                            color: overlay.resting ? PanelStyle.bg : PanelStyle.ink2
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: overlay.resting = !overlay.resting
                        }
                    }
                }
            }

            ColumnLayout {
                id: rowsColumn
                Layout.alignment: Qt.AlignTop
                Layout.fillWidth: true
                spacing: 7

                Repeater {
                    model: overlay.model.rows

                    ColumnLayout {
                        id: region

                        required property var modelData
                        required property int index

                        spacing: 4

                        PanelLabel {
                            label: region.modelData.label
                            color: PanelStyle.ink2
                        }
                        Row {
                            spacing: 3

                            Repeater {
                                model: region.modelData.swatches

                                Item {
                                    id: swatch

                                    required property var modelData
                                    required property int index

                                    objectName: "swatch-" + region.modelData.id + "-" + modelData.id
                                    width: 18
                                    height: 18
                                    Accessible.role: Accessible.Button
                                    Accessible.name: modelData.id

                                    Item {
                                        x: 1
                                        y: 1
                                        width: 16
                                        height: 16
                                        clip: true

                                        Rectangle {
                                            visible: swatch.modelData.locked
                                            anchors.fill: parent
                                            color: PanelStyle.bg
                                        }
                                        PixelText {
                                            visible: swatch.modelData.locked
                                            anchors.centerIn: parent
                                            text: "?"
                                            color: PanelStyle.ink3
                                            size: 6
                                        }
                                        Column {
                                            visible: !swatch.modelData.locked
                                            Repeater {
                                                model: swatch.modelData.bands
                                                Rectangle {
                                                    required property color modelData
                                                    width: 16
                                                    height: 4
                                                    color: modelData
                                                }
                                            }
                                        }
                                        Corners {
                                            r: 4
                                        }
                                        Rectangle {
                                            anchors.fill: parent
                                            radius: 4
                                            color: "transparent"
                                            border.width: swatch.modelData.selected ? 2 : 1
                                            // The model goes before the swatches when the overlay closes.
                                            border.color: overlay.model ? overlay.model.swatchBorder(region.index, swatch.index, overlay.hovered) : PanelStyle.line
                                        }
                                    }
                                    Rectangle {
                                        anchors.fill: parent
                                        radius: 5
                                        color: "transparent"
                                        border.width: swatch.modelData.selected ? 1 : 0
                                        border.color: PanelStyle.bg
                                    }
                                    MouseArea {
                                        anchors.fill: parent
                                        onClicked: overlay.model.pick(region.index, swatch.modelData.id)
                                    }
                                    HoverHandler {
                                        onHoveredChanged: {
                                            if (hovered) {
                                                overlay.hovered = swatch.modelData.id
                                            } else if (overlay.hovered === swatch.modelData.id) {
                                                overlay.hovered = ""
                                            }
                                        }
                                    }
                                }
                            }
                        }
                    }
                }

                Text {
                    // Read again with every change of the rows.
                    readonly property var line: overlay.model.rows.length >= 0 ? overlay.model.infoLine(overlay.hovered) : ({})

                    objectName: "lookInfoLine"
                    Layout.fillWidth: true
                    Layout.topMargin: 2
                    Layout.minimumHeight: 18
                    text: line.text
                    color: line.color
                    font: PanelStyle.text(17)
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }
            }
        }
        Item {
            Layout.fillHeight: true
        }
    }
}
