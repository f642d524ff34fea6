pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Kestrovan.Panel

// The spirits' mana in a box: the day's total beside a bar of each spirit's
// share, then each spirit's time left (and an optional trailing text).
Rectangle {
    id: summary

    property string total
    // Per spirit: spirit (number), fraction, text.
    property var spirits: []
    property string trailing

    component ManaBar: Item {
        id: bar

        property var spirits: []
        property real barHeight: 6

        implicitHeight: barHeight
        clip: true

        Rectangle {
            anchors.fill: parent
            radius: bar.barHeight / 2
            color: PanelStyle.barTrack
            clip: true

            Row {
                Repeater {
                    model: bar.spirits

                    Rectangle {
                        required property var modelData
                        width: Math.max(0, Math.min(1, modelData.fraction)) * bar.width
                        height: bar.barHeight
                        color: PanelStyle.spiritColor(modelData.spirit)
                    }
                }
            }
        }
    }

    implicitHeight: column.implicitHeight + 12
    implicitWidth: column.implicitWidth + 16
    radius: 8
    color: PanelStyle.cell
    Accessible.role: Accessible.StaticText
    Accessible.name: total

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        anchors.topMargin: 6
        anchors.bottomMargin: 6
        spacing: 4

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            PixelText {
                text: summary.total
                color: PanelStyle.ink2
                size: 7
            }
            ManaBar {
                Layout.fillWidth: true
                spirits: summary.spirits
                barHeight: 6
            }
        }
        RowLayout {
            visible: summary.spirits.length > 0 || summary.trailing !== ""
            Layout.fillWidth: true
            spacing: 12

            Repeater {
                model: summary.spirits

                Text {
                    required property var modelData
                    text: modelData.text
                    color: PanelStyle.spiritColor(modelData.spirit)
                    font: PanelStyle.text(15)
                    maximumLineCount: 1
                }
            }
            Item {
                visible: summary.trailing !== ""
                Layout.fillWidth: true
            }
            Text {
                visible: summary.trailing !== ""
                text: summary.trailing
                color: PanelStyle.ink3
                font: PanelStyle.text(15)
                maximumLineCount: 1
            }
        }
    }
}
