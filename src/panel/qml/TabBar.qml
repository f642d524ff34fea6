pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Kestrovan.Panel

// The eight tabs in one row, 3 pt apart: each as wide as its label (the gear
// tab 24 pt), the room left shared by the layout rule. The names share one
// face size: the captions' size at the scale, or, when a name would not fit
// its tab at it, the largest size down at which all of them fit. The selected tab is
// cyan. Marks: the better-gear arrow, then the Upgrades count badge, then
// the attention dot.
Item {
    id: bar

    property int selected: 0
    // Tabs (by index) that carry the attention dot.
    property var dots: []
    property int pending: 0
    property bool betterGear: false

    signal activated(int tab)

    readonly property int settingsTab: 7
    readonly property int upgradesTab: 1
    readonly property int gearTab: 2
    readonly property real spacing: 3
    readonly property real ratio: PanelStyle.deviceScale
    readonly property var labels: PanelText.tabLabels()
    readonly property var flexible: labels.map((label, index) => index !== settingsTab)
    readonly property int ownFace: PanelStyle.facePixels(7, ratio)
    readonly property int face: rowFace(ownFace, width)
    readonly property var widths: widthsAt(face, width)

    // The tabs' widths in a row `room` wide with their names at `pixels`
    // device pixels. The arrays go to C++ from a function, not from a
    // binding: the compiled binding cannot convert a script array held in a
    // property, and left the release build without tabs.
    function widthsAt(pixels, room) {
        return PanelGeometry.tabWidths(idealsAt(pixels), flexible, room, spacing);
    }
    // The tabs' ideal widths with their names at `pixels` device pixels.
    function idealsAt(pixels) {
        return labels.map((label, index) => index === settingsTab ? 24 : Math.ceil(PanelStyle.facePixelWidth(label, pixels) / ratio) + 8);
    }
    // The largest face size from `pixels` down at which every name fits its
    // tab (less a device pixel for the tabs' rounding) in a row `room` wide.
    function rowFace(pixels, room) {
        if (room <= 0) {
            return pixels;
        }
        return PanelStyle.rowFacePixels(pixels, at => {
            const shares = widthsAt(at, room);
            return labels.every((label, index) => index === settingsTab || PanelStyle.facePixelWidth(label, at) <= Math.floor(shares[index] * ratio + 1e-6) - 1);
        });
    }

    implicitWidth: idealsAt(ownFace).reduce((sum, ideal) => sum + ideal, 0) + spacing * (labels.length - 1)
    implicitHeight: face / ratio + 16

    Repeater {
        model: bar.labels.length

        Item {
            id: tab

            required property int index
            readonly property bool isSelected: index === bar.selected
            readonly property bool isSettings: index === bar.settingsTab
            readonly property color ink: isSelected ? PanelStyle.bg : PanelStyle.ink2
            // A click puts the tooltip away until the pointer leaves the
            // tab: the pointer that opened Settings rests on the gear, and
            // the tip would cover the page's section buttons.
            property bool tipDismissed: false

            objectName: "tab" + index
            // On whole device pixels: the software scene graph draws a
            // rounded rectangle in pieces that part where its edges fall
            // between pixels.
            readonly property real start: bar.widths.slice(0, index).reduce((sum, width) => sum + width + bar.spacing, 0)
            x: Math.round(start * bar.ratio) / bar.ratio
            width: Math.round((start + bar.widths[index]) * bar.ratio) / bar.ratio - x
            height: bar.height
            Accessible.role: Accessible.PageTab
            Accessible.name: bar.labels[index]

            Rectangle {
                anchors.fill: parent
                radius: 6
                color: tab.isSelected ? PanelStyle.cyan : PanelStyle.cell
            }
            // Centred with 4 pt each side while the tab has the room; when
            // the row is short the sides give way first, then every name
            // steps down together, so the letters stay whole.
            PixelText {
                objectName: "tabName" + tab.index
                visible: !tab.isSettings
                anchors.fill: parent
                anchors.topMargin: 8
                anchors.bottomMargin: 8
                text: bar.labels[tab.index]
                color: tab.ink
                size: 7
                rowPixels: bar.face
                horizontalAlignment: Qt.AlignHCenter
                verticalAlignment: Qt.AlignVCenter
                fit: true
                elide: true
            }
            GearSymbol {
                visible: tab.isSettings
                anchors.fill: parent
                color: tab.ink
                symbolSize: 11
            }
            MouseArea {
                id: area
                anchors.fill: parent
                hoverEnabled: tab.isSettings
                onClicked: {
                    tab.tipDismissed = true;
                    bar.activated(tab.index);
                }
                onContainsMouseChanged: {
                    if (!containsMouse) {
                        tab.tipDismissed = false;
                    }
                }
            }
            ToolTip {
                objectName: "tabTip" + tab.index
                visible: tab.isSettings && area.containsMouse && !tab.tipDismissed
                text: bar.labels[tab.index]
                delay: 500
            }

            UpgradeArrow {
                visible: tab.index === bar.gearTab && bar.betterGear
                width: 8
                height: 7
                x: parent.width - width + 3
                y: -3
            }
            Rectangle {
                objectName: "badge" + tab.index
                visible: tab.index === bar.upgradesTab && bar.pending > 0 && !(tab.index === bar.gearTab && bar.betterGear)
                // Whole device pixels, and a radius short of half the
                // height, for the same reason.
                width: Math.ceil(Math.max(11, count.implicitWidth + 6) * bar.ratio) / bar.ratio
                height: Math.ceil(Math.max(11, count.implicitHeight) * bar.ratio) / bar.ratio
                radius: (Math.floor(height * bar.ratio / 2) - 1) / bar.ratio
                x: Math.round((parent.width - width + 3) * bar.ratio) / bar.ratio
                y: Math.round(-3 * bar.ratio) / bar.ratio
                color: PanelStyle.amber

                PixelText {
                    id: count
                    objectName: "badgeCount" + tab.index
                    anchors.centerIn: parent
                    text: bar.pending
                    color: PanelStyle.bg
                    size: 6
                }
            }
            PixelBox {
                objectName: "dot" + tab.index
                visible: bar.dots.indexOf(tab.index) >= 0 && !(tab.index === bar.gearTab && bar.betterGear) && !(tab.index === bar.upgradesTab && bar.pending > 0)
                width: 6
                height: 6
                radius: 2
                x: parent.width - width - 3
                y: 2
                color: PanelStyle.pink
            }
        }
    }
}
