pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrovan.Panel

// The Settings tab: the section bar, the page (Game, Display or the
// edition's own page) scrolling when taller than the space left, and the
// footer with the version, pause or resume, and quit.
//
// The panel root binds:
//   model   the SettingsTabModel (required)
//   width and height: the tab area; the tab fills it, the page scrolls in
//   what the bar and the footer leave.
// The tab tells the model while it is on screen, for the sky's minute.
ColumnLayout {
    id: tab

    required property SettingsTabModel model

    spacing: 0

    WindowVisibility {
        onChanged: shown => tab.model.setShown(shown && tab.visible)
    }
    onVisibleChanged: model.setShown(visible)
    Component.onDestruction: model.setShown(false)

    // One labelled row: the label, at least 8 pt of space, the control, and
    // under them an optional note; a line under it unless it is the last.
    component SettingRow: ColumnLayout {
        id: row

        property string label
        property string note
        property real padding: 7
        property bool last: false
        default property alias control: slot.data
        // The room for the controls beside the whole name, none when the
        // name fills the width. It is measured on the page's width, which the
        // controls do not change: the row's own grows to its controls' least
        // width where the page is narrower, and a room taken from it would
        // follow the controls it sizes, each size asking for another.
        readonly property real controlRoom: Math.max(0, (parent ? parent.width : 0) - name.implicitWidth - 8 - 2 * line.spacing)

        Layout.fillWidth: true
        spacing: 0

        RowLayout {
            id: line
            Layout.fillWidth: true
            Layout.topMargin: row.padding
            Layout.bottomMargin: row.note !== "" ? 2 : row.padding

            Text {
                id: name
                objectName: "settingName"
                Layout.fillWidth: true
                text: PanelText.ui(row.label)
                color: PanelStyle.ink
                font: PanelStyle.text(18)
                maximumLineCount: 1
                elide: Text.ElideRight
            }
            Item {
                Layout.minimumWidth: 8
            }
            Row {
                id: slot
                spacing: 8
            }
        }
        Text {
            objectName: "settingNote"
            visible: row.note !== ""
            Layout.fillWidth: true
            Layout.bottomMargin: row.padding
            text: row.note
            color: PanelStyle.ink2
            font: PanelStyle.text(15)
            wrapMode: Text.WordWrap
        }
        Rectangle {
            visible: !row.last
            Layout.fillWidth: true
            implicitHeight: 1
            color: PanelStyle.gap
        }
    }

    // A footer button: a drawn symbol in a 26 x 22 outlined box, its help
    // text as tooltip and accessible name.
    component IconButton: PanelBox {
        id: button

        property string symbol
        property string help

        signal clicked

        implicitWidth: 26
        implicitHeight: 22
        radius: 6
        color: "transparent"
        borderWidth: 1
        borderColor: PanelStyle.line
        Accessible.role: Accessible.Button
        Accessible.name: help
        ToolTip.visible: hover.hovered
        ToolTip.text: help
        ToolTip.delay: 500

        ControlSymbol {
            anchors.fill: parent
            kind: button.symbol
            color: PanelStyle.ink
        }
        HoverHandler {
            id: hover
        }
        MouseArea {
            anchors.fill: parent
            onClicked: button.clicked()
        }
    }

    SectionBar {
        objectName: "sectionBar"
        Layout.fillWidth: true
        Layout.bottomMargin: 4
        titles: tab.model.pageTitles
        current: tab.model.currentPage
        onPicked: index => tab.model.selectPage(index)
    }

    // The page area; while the page runs on below it, its bottom fades out
    // and a mark on the right edge shows where the view lies, so the last
    // rows read as more to come.
    Item {
        Layout.fillWidth: true
        Layout.fillHeight: true

        Flickable {
            id: area
            objectName: "pageArea"
            anchors.fill: parent
            contentWidth: width
            contentHeight: page.implicitHeight
            interactive: contentHeight > height
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: ScrollBar {
                policy: area.interactive ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
            }

            // While it scrolls, the page keeps clear of the scroll mark on
            // its right edge.
            Item {
                id: page
                width: area.width - (area.interactive ? pageMark.width + 4 : 0)
                implicitHeight: tab.model.currentPage === 2 ? extra.implicitHeight
                              : tab.model.currentPage === 1 ? display.implicitHeight : game.implicitHeight

                ColumnLayout {
                    id: game
                    objectName: "gamePage"
                    visible: tab.model.currentPage === 0
                    width: parent.width
                    spacing: 0

                    SettingRow {
                        id: autoChooseRow
                        label: "ui.settings.autoChoose"
                        Segmented {
                            objectName: "profilePicker"
                            room: Math.max(0, autoChooseRow.controlRoom - autoChooseToggle.width - 8)
                            titles: tab.model.profileTitles
                            selected: tab.model.profile
                            dimmed: !tab.model.autoChoose
                            onChosen: index => tab.model.chooseProfile(index)
                        }
                        PanelToggle {
                            id: autoChooseToggle
                            anchors.verticalCenter: parent.verticalCenter
                            isOn: tab.model.autoChoose
                            onToggled: on => tab.model.setSwitch("autoChoose", on)
                        }
                    }
                    SettingRow {
                        label: "ui.settings.autoEquip"
                        PanelToggle {
                            isOn: tab.model.autoEquip
                            onToggled: on => tab.model.setSwitch("autoEquip", on)
                        }
                    }
                    SettingRow {
                        label: "ui.settings.autoForge"
                        PanelToggle {
                            isOn: tab.model.autoForge
                            onToggled: on => tab.model.setSwitch("autoForge", on)
                        }
                    }
                    SettingRow {
                        label: "ui.settings.autoBoss"
                        PanelToggle {
                            isOn: tab.model.autoFightBoss
                            onToggled: on => tab.model.setSwitch("autoFightBoss", on)
                        }
                    }
                    SettingRow {
                        label: "ui.settings.autoRebirth"
                        last: true
                        PanelToggle {
                            isOn: tab.model.autoRebirth
                            onToggled: on => tab.model.setSwitch("autoRebirth", on)
                        }
                    }
                }

                ColumnLayout {
                    id: display
                    objectName: "displayPage"
                    visible: tab.model.currentPage === 1
                    width: parent.width
                    spacing: 0

                    SettingRow {
                        id: stripRow
                        label: "ui.settings.strip"
                        note: tab.model.stripNote
                        Segmented {
                            objectName: "stripPicker"
                            room: stripRow.controlRoom
                            titles: tab.model.stripTitles
                            available: tab.model.stripEnabled
                            selected: tab.model.strip
                            onChosen: index => tab.model.chooseStrip(index)
                        }
                    }
                    SettingRow {
                        label: "ui.settings.statusIcon"
                        padding: 4
                        StatusIconPicker {
                            icons: tab.model.statusIcons
                            tips: tab.model.statusIconTips
                            selected: tab.model.statusIcon
                            onChosen: index => tab.model.chooseStatusIcon(index)
                        }
                    }
                    SettingRow {
                        label: "ui.settings.statusIconAlways"
                        PanelToggle {
                            objectName: "statusIconSwitch"
                            isOn: tab.model.iconSwitchOn
                            enabled: tab.model.iconSwitchEnabled
                            opacity: enabled ? 1 : 0.5
                            onToggled: on => tab.model.setShowStatusIcon(on)
                        }
                    }
                    SettingRow {
                        id: textSizeRow
                        label: "ui.settings.textSize"
                        Segmented {
                            room: textSizeRow.controlRoom
                            titles: tab.model.scaleTitles
                            selected: tab.model.scale
                            onChosen: index => tab.model.chooseScale(index)
                        }
                    }
                    SettingRow {
                        label: "ui.settings.hideFullscreen"
                        PanelToggle {
                            isOn: tab.model.hideInFullscreen
                            onToggled: on => tab.model.setHideInFullscreen(on)
                        }
                    }
                    SkySection {
                        Layout.fillWidth: true
                        isOn: tab.model.skyOn
                        hasStatus: tab.model.skyHasStatus
                        statusText: tab.model.skyText
                        buttonTitle: tab.model.skyButtonTitle
                        buttonFilled: tab.model.skyButton === 1
                        buttonShown: tab.model.skyButtonShown
                        onToggled: on => tab.model.setSkyFollowsSun(on)
                        onAction: tab.model.skyAction()
                    }
                }

                Loader {
                    id: extra
                    objectName: "extraPage"
                    active: tab.model.currentPage === 2
                    width: parent.width
                    source: tab.model.extraContent
                }
            }
        }

        Rectangle {
            visible: area.interactive && !area.atYEnd
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 16
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.rgba(PanelStyle.panel.r, PanelStyle.panel.g, PanelStyle.panel.b, 0) }
                GradientStop { position: 1; color: PanelStyle.panel }
            }
        }
        Rectangle {
            id: pageMark
            objectName: "pageScrollMark"
            visible: area.interactive
            x: parent.width - width
            y: area.visibleArea.yPosition * area.height
            width: 2
            height: area.visibleArea.heightRatio * area.height
            radius: 1
            color: PanelStyle.line
        }
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: PanelStyle.gap
    }
    RowLayout {
        objectName: "footer"
        Layout.fillWidth: true
        Layout.topMargin: 6

        // The edition's page shows the version with its build itself.
        Text {
            objectName: "versionLabel"
            visible: !extra.active
            text: tab.model.versionLabel
            color: PanelStyle.ink3
            font: PanelStyle.text(15)
        }
        Item {
            Layout.fillWidth: true
            Layout.minimumWidth: 8
        }
        IconButton {
            objectName: "pauseButton"
            symbol: tab.model.paused ? "play" : "pause"
            help: PanelText.ui(tab.model.paused ? "ui.menu.resume" : "ui.menu.pause")
            onClicked: tab.model.togglePause()
        }
        IconButton {
            objectName: "quitButton"
            symbol: "power"
            help: PanelText.ui("ui.menu.quit")
            onClicked: tab.model.quit()
        }
    }
}
