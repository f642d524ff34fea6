pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Kestrovan.Panel

// The whole panel: its rounded frame, the message line, the tab bar and the
// selected tab's content, with the overlay (or, before the first game, the
// class choice) over all of it. Laid out 460 pt wide and scaled by the
// panel scale about the top-left corner. It reports the height of its
// content and whether its window is visible to the root.
Item {
    id: view

    required property PanelRoot root
    readonly property real panelHeight: root.fullHeight ? 380 : root.panelHeight

    width: 460 * root.panelScale
    height: panelHeight * root.panelScale

    // The pixel face is sized for the scale it is drawn at: the panel's
    // times the screen's.
    Binding {
        target: PanelStyle
        property: "deviceScale"
        value: view.root.panelScale * view.Screen.devicePixelRatio
    }

    Repeater {
        model: view.root.stillScene ? [] : [0]
        WindowVisibility {
            onChanged: visible => view.root.reportVisibility(visible)
        }
    }

    // The rounded body under the content, and its line over it, are drawn
    // at the window's size, which may be up to 10 points larger than the
    // content's (the window asks the least size in whole points, not below
    // the content's, that it shows to its last device pixel): the line then
    // stands on the window's edges. Both are drawn in units of one device
    // pixel over the window's picture, whose pixels are its points times the
    // ratio, rounded: the software scene graph draws a rounded rectangle in
    // pieces on whole units of the item's coordinates, and in points a line
    // of 1.3125 pixels (Text size 125 % on a 1.05 screen) was one pixel wide
    // on one side and two on the other. The line is a whole number of
    // pixels, the same on every side.
    readonly property real pixelRatio: view.Screen.devicePixelRatio
    readonly property int pixelsWide: Math.round(view.Window.width * pixelRatio)
    readonly property int pixelsHigh: Math.round(view.Window.height * pixelRatio)
    readonly property real bodyRadius: Math.round(12 * root.panelScale * pixelRatio)

    Rectangle {
        width: view.pixelsWide
        height: view.pixelsHigh
        radius: view.bodyRadius
        color: PanelStyle.panel
        transform: Scale {
            xScale: 1 / view.pixelRatio
            yScale: 1 / view.pixelRatio
        }
    }

    Item {
        id: frame
        objectName: "panelFrame"
        // Centred in the window where it is larger than the content, on
        // whole device pixels. The window is at most 10 points larger; more
        // only for the moment between a new height of the content and the
        // window's, when the content keeps to its top edge, as a window
        // smaller than it for that moment leaves it: centred then, it would
        // shift by half the change under the pointer for a frame or two.
        x: view.centring(view.Window.width - view.width)
        y: view.centring(view.Window.height - view.height)
        width: 460
        height: view.panelHeight
        clip: true
        transform: Scale {
            xScale: view.root.panelScale
            yScale: view.root.panelScale
        }

        Item {
            id: main
            width: 460
            height: 380

            ColumnLayout {
                id: column
                x: 10
                y: 10
                width: 440
                height: view.root.fullHeight ? 360 : implicitHeight
                spacing: 0

                Text {
                    objectName: "messageLine"
                    visible: view.root.message !== ""
                    Layout.fillWidth: true
                    Layout.bottomMargin: 6
                    text: view.root.message
                    color: PanelStyle.yellow
                    font: PanelStyle.text(16)
                    wrapMode: Text.WordWrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                TabBar {
                    objectName: "tabBar"
                    Layout.fillWidth: true
                    Layout.bottomMargin: 10
                    selected: view.root.tab
                    dots: view.root.dots
                    pending: view.root.pending
                    betterGear: view.root.betterGear
                    onActivated: tab => view.root.selectTab(tab)
                }
                // The selected tab's content (or the no-game text, left
                // empty while the save on disk is too new: nothing invites a
                // class choice the game would refuse), made only while it
                // shows; each fills the width, and the whole height in
                // full-height mode.
                Repeater {
                    model: view.root.hasSnapshot ? [] : [0]
                    Text {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        verticalAlignment: Text.AlignTop
                        text: view.root.showsNoGameText ? PanelText.ui("ui.panel.noGame") : ""
                        color: PanelStyle.ink2
                        font: PanelStyle.text(18)
                        wrapMode: Text.WordWrap
                    }
                }
                Repeater {
                    model: view.shows(0)
                    BattleTab {
                        Layout.fillWidth: true
                        model: view.root.battle

                        // The still, the live scene (built anew when the sky
                        // setting changes), or black while the panel is
                        // closed or hidden.
                        Item {
                            anchors.fill: parent

                            SceneStill {
                                visible: view.root.sceneSlot === PanelRoot.StillSlot
                                anchors.fill: parent
                                root: visible ? view.root : null
                            }
                            Repeater {
                                model: view.root.sceneSlot === PanelRoot.LiveSlot ? [view.root.skyFollowsSun] : []
                                SceneView {
                                    objectName: "liveScene"
                                    width: 438
                                    height: 144
                                    root: view.root
                                }
                            }
                            Rectangle {
                                visible: view.root.sceneSlot === PanelRoot.BlackSlot
                                anchors.fill: parent
                                color: "black"
                            }
                        }
                    }
                }
                Repeater {
                    model: view.shows(1)
                    UpgradesTab {
                        Layout.fillWidth: true
                        model: view.root.upgrades
                    }
                }
                Repeater {
                    model: view.shows(2)
                    GearTab {
                        Layout.fillWidth: true
                        model: view.root.gear
                        windowSpace: frame
                    }
                }
                Repeater {
                    model: view.shows(3)
                    GrimoireTab {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        model: view.root.grimoire
                        scrolls: !view.root.stillScene
                        windowSpace: frame
                    }
                }
                Repeater {
                    model: view.shows(4)
                    RunesTab {
                        Layout.fillWidth: true
                        model: view.root.runes
                    }
                }
                Repeater {
                    model: view.shows(5)
                    HistoryTab {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        model: view.root.history
                        scrolls: !view.root.stillScene
                    }
                }
                Repeater {
                    model: view.shows(6)
                    SpiritsTab {
                        Layout.fillWidth: true
                        model: view.root.spirits
                    }
                }
                Repeater {
                    model: view.shows(7)
                    SettingsTab {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        model: view.root.settingsTab
                    }
                }
            }

            // The padded column's height, what the window is sized to.
            readonly property real measured: column.implicitHeight + 20
            onMeasuredChanged: view.root.reportHeight(measured)
            Component.onCompleted: view.root.reportHeight(measured)
        }

        Rectangle {
            objectName: "overlay"
            visible: view.root.overlayKind >= 0
            anchors.fill: parent
            color: PanelStyle.panel

            Repeater {
                model: view.root.overlayClassChoice ? [view.root.overlayClassChoice] : []
                ClassSelectOverlay {
                    required property ClassSelectModel modelData
                    width: 460
                    height: 380
                    model: modelData
                }
            }
            Repeater {
                model: view.root.lookOverlay ? [view.root.lookOverlay] : []
                LookOverlay {
                    required property LookOverlayModel modelData
                    width: 460
                    height: 380
                    model: modelData
                    still: view.root.lookStill
                    hovered: view.root.lookHovered
                    resting: view.root.lookResting
                }
            }
            Repeater {
                model: view.root.shareOverlay ? [view.root.shareOverlay] : []
                ShareOverlay {
                    required property ShareOverlayModel modelData
                    width: 460
                    height: 380
                    model: modelData
                }
            }
        }

        // Made only while it shows: a hidden layout is not laid out again,
        // and would keep the class choice it dropped until the panel's
        // height changed under it.
        Repeater {
            model: view.root.showsClassChoice ? [0] : []
            Rectangle {
                objectName: "firstLaunch"
                width: 460
                height: view.panelHeight
                color: PanelStyle.panel

                ColumnLayout {
                    anchors.fill: parent
                    spacing: 0

                    Text {
                        visible: view.root.message !== ""
                        Layout.fillWidth: true
                        Layout.topMargin: 14
                        Layout.leftMargin: 14
                        Layout.rightMargin: 14
                        text: view.root.message
                        color: PanelStyle.yellow
                        font: PanelStyle.text(16)
                        wrapMode: Text.WordWrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                    ClassSelectOverlay {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        model: view.root.classChoice
                    }
                }
            }
        }
    }

    Rectangle {
        width: view.pixelsWide
        height: view.pixelsHigh
        radius: view.bodyRadius
        color: "transparent"
        border.color: PanelStyle.line
        border.width: Math.max(1, Math.round(view.root.panelScale * view.pixelRatio))
        transform: Scale {
            xScale: 1 / view.pixelRatio
            yScale: 1 / view.pixelRatio
        }
    }

    // Half the window's room beyond the content, on whole device pixels;
    // none where the window is smaller or more than 10 points larger.
    function centring(room: real): real {
        return room > 0 && room <= 10 ? Math.round(room / 2 * pixelRatio) / pixelRatio : 0;
    }

    // A model that makes a tab's content while that tab shows.
    function shows(tab: int): var {
        return view.root.hasSnapshot && view.root.tab === tab ? [tab] : [];
    }
}
