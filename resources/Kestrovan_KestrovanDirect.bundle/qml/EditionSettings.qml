import QtQuick

// The edition's settings page: the Updates group (automatic checks, check
// now, the version line) and the Help group (send feedback).
Column {
    id: page
    width: 428
    property var texts: editionTexts

    component Heading: Text {
        topPadding: 6
        bottomPadding: 6
        textFormat: Text.PlainText
        color: colors.ink2
        font.family: "monospace"
        font.bold: true
        font.pixelSize: 10
    }

    component PlainButton: Rectangle {
        id: button
        property alias label: buttonText.text
        signal clicked
        width: buttonText.implicitWidth + 16
        height: buttonText.implicitHeight + 10
        radius: 4
        color: colors.cell
        Text {
            id: buttonText
            anchors.centerIn: parent
            textFormat: Text.PlainText
            color: colors.ink
            font.family: "monospace"
            font.bold: true
            font.pixelSize: 10
        }
        MouseArea {
            anchors.fill: parent
            onClicked: button.clicked()
        }
    }

    component Separator: Rectangle {
        width: page.width
        height: 1
        color: colors.gap
    }

    Heading { text: texts.updates }

    Column {
        width: page.width
        Component.onCompleted: updates.refresh()

        Item {
            width: page.width
            height: Math.max(autoLabel.implicitHeight, toggle.height) + 14
            Text {
                id: autoLabel
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - toggle.width - 8
                text: texts.autoCheck
                textFormat: Text.PlainText
                color: colors.ink
                font.pixelSize: 15
                elide: Text.ElideRight
            }
            Rectangle {
                id: toggle
                objectName: "automaticChecksToggle"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 34
                height: 18
                radius: 9
                color: updates.automaticChecks ? colors.cyan : colors.gap
                Rectangle {
                    width: 14
                    height: 14
                    radius: 7
                    y: 2
                    x: updates.automaticChecks ? parent.width - width - 2 : 2
                    color: colors.ink
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: updates.setAutomaticChecks(!updates.automaticChecks)
                }
            }
        }
        Separator {}

        Item {
            width: page.width
            height: checkNow.height + 14
            PlainButton {
                id: checkNow
                anchors.centerIn: parent
                label: texts.checkNow
                onClicked: updates.checkNow()
            }
        }
        Separator {}

        Text {
            topPadding: 7
            bottomPadding: 7
            text: updates.version
            textFormat: Text.PlainText
            color: colors.ink2
            font.pixelSize: 15
        }
    }

    Heading { text: texts.help }

    Item {
        width: page.width
        height: feedbackButton.height + 14
        PlainButton {
            id: feedbackButton
            anchors.verticalCenter: parent.verticalCenter
            label: texts.sendFeedback
            onClicked: updates.sendFeedback()
        }
    }
}
