pragma ComponentBehavior: Bound

import QtQuick
import Kestrovan.Panel

// The share overlay over the whole panel: the title and Back, the card's
// preview, Copy and Share. Share opens a small menu under the button with
// Open, Save a copy… and Show in folder.
//
// Bound by the panel's root:
//   model    ShareOverlayModel, PanelState.shareOverlay while the overlay is up.
Item {
    id: overlay

    property ShareOverlayModel model
    readonly property MenuSharePicker picker: model ? model.picker as MenuSharePicker : null

    implicitHeight: 360

    Column {
        id: column
        x: 14
        y: 14
        width: overlay.width - 28

        Item {
            width: parent.width
            height: Math.max(28, back.implicitHeight)
            PixelText {
                anchors.verticalCenter: parent.verticalCenter
                text: PanelText.ui("ui.share.title")
                color: PanelStyle.ink
                // Two grids, 16 device pixels, at 100 %.
                size: 13
            }
            GhostButton {
                id: back
                objectName: "shareBack"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: PanelText.ui("ui.share.back")
                onClicked: overlay.model.back()
            }
        }
        Item { width: 1; height: 10 }
        CardPreviewItem {
            objectName: "sharePreview"
            // Whole points, so the picture's pixels meet the screen's.
            width: Math.floor(Math.min(parent.width, (overlay.height - 28 - 10 - 10 - 40 - 28) * 1200 / 630))
            height: Math.round(width * 630 / 1200)
            source: overlay.model
        }
        Item { width: 1; height: 10 }
        Row {
            id: buttons
            anchors.right: parent.right
            spacing: 8
            GhostButton {
                objectName: "shareCopy"
                enabled: overlay.model !== null && overlay.model.canCopy
                text: overlay.model && overlay.model.copied ? PanelText.ui("ui.share.copied")
                                                           : PanelText.ui("ui.share.copy")
                onClicked: overlay.model.copy()
            }
            PanelButton {
                id: shareButton
                objectName: "shareShare"
                enabled: overlay.model !== null && overlay.model.canShare
                text: PanelText.ui("ui.share.share")
                fill: PanelStyle.cyan
                ink: PanelStyle.bg
                onClicked: overlay.model.share()
                // The menu opens under the button once it is in a window.
                Component.onCompleted: if (overlay.model) overlay.model.setAnchored(Window.window !== null)
                Component.onDestruction: if (overlay.model) overlay.model.setAnchored(false)
            }
        }
    }

    // A click anywhere outside the open menu dismisses it.
    MouseArea {
        anchors.fill: parent
        visible: overlay.picker !== null && overlay.picker.open
        onClicked: overlay.picker.dismiss()
    }
    PanelBox {
        id: menu
        objectName: "shareMenu"
        visible: overlay.picker !== null && overlay.picker.open
        // Under the Share button, right edges aligned; above it when the
        // panel has no room below.
        readonly property real buttonRight: column.x + buttons.x + shareButton.x + shareButton.width
        readonly property real buttonTop: column.y + buttons.y
        readonly property real below: buttonTop + shareButton.height + 4
        x: Math.max(0, buttonRight - width)
        y: below + height <= overlay.height ? below : Math.max(0, buttonTop - 4 - height)
        width: menuColumn.implicitWidth + 8
        height: menuColumn.implicitHeight + 8
        radius: 7
        color: PanelStyle.cell
        borderColor: PanelStyle.line
        borderWidth: 1

        Column {
            id: menuColumn
            x: 4
            y: 4
            Repeater {
                model: [PanelText.ui("ui.share.open"), PanelText.ui("ui.share.saveCopy"),
                    PanelText.ui("ui.share.showInFolder")]
                PanelBox {
                    id: entry
                    required property string modelData
                    required property int index
                    width: Math.max(entryText.implicitWidth + 20, 150)
                    height: entryText.implicitHeight + 12
                    radius: 5
                    color: entryArea.containsMouse ? PanelStyle.selectedTile : "transparent"
                    Text {
                        id: entryText
                        x: 10
                        anchors.verticalCenter: parent.verticalCenter
                        text: entry.modelData
                        color: entryArea.containsMouse ? PanelStyle.cyan : PanelStyle.ink
                        font: PanelStyle.text(16)
                    }
                    MouseArea {
                        id: entryArea
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: overlay.picker.choose(entry.index)
                    }
                }
            }
        }
    }
}
