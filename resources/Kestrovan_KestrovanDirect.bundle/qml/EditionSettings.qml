import QtQuick
import Kestrovan.Direct
import Kestrovan.Panel

// The edition's settings page: the Updates group (automatic checks, check
// now, the version line) and the Help group (send feedback). The section
// bar above already names the page, so the Updates group has no heading of
// its own; the Settings tab's footer leaves its version to the line here.
Column {
    id: page
    width: 428

    // The panel's own pixel text, drawn on the face's grid at the panel's
    // scale.
    component Heading: Item {
        property alias text: headingText.text
        implicitWidth: headingText.implicitWidth
        implicitHeight: headingText.implicitHeight + 12
        PixelText {
            id: headingText
            y: 6
            color: EditionPage.style.ink2
            size: 7
        }
    }

    // Outlined like the panel's other buttons, so it reads as one.
    component PlainButton: Rectangle {
        id: button
        property alias label: buttonText.text
        signal clicked
        width: buttonText.implicitWidth + 16
        height: buttonText.implicitHeight + 10
        radius: 4
        color: EditionPage.style.cell
        border.width: 1
        border.color: EditionPage.style.line
        PixelText {
            id: buttonText
            anchors.centerIn: parent
            color: EditionPage.style.ink
            size: 7
        }
        MouseArea {
            anchors.fill: parent
            onClicked: button.clicked()
        }
    }

    component Separator: Rectangle {
        width: parent ? parent.width : 0
        height: 1
        color: EditionPage.style.gap
    }

    Column {
        width: page.width
        Component.onCompleted: EditionPage.updates.refresh()

        Item {
            width: page.width
            height: Math.max(autoLabel.implicitHeight, toggle.height) + 14
            Text {
                id: autoLabel
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - toggle.width - 8
                text: EditionPage.texts.autoCheck
                textFormat: Text.PlainText
                color: EditionPage.style.ink
                font: EditionPage.style.text(18)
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
                color: EditionPage.updates.automaticChecks ? EditionPage.style.cyan : EditionPage.style.gap
                Rectangle {
                    width: 14
                    height: 14
                    radius: 7
                    y: 2
                    x: EditionPage.updates.automaticChecks ? parent.width - width - 2 : 2
                    color: EditionPage.style.ink
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: EditionPage.updates.setAutomaticChecks(!EditionPage.updates.automaticChecks)
                }
            }
        }
        Separator {}

        Item {
            width: page.width
            height: checkNow.height + 14
            PlainButton {
                id: checkNow
                objectName: "checkNowButton"
                anchors.centerIn: parent
                label: EditionPage.texts.checkNow
                onClicked: EditionPage.updates.checkNow()
            }
        }
        Separator {}

        Text {
            objectName: "updaterProblem"
            visible: EditionPage.updates.problem !== ""
            width: page.width
            topPadding: 7
            text: EditionPage.updates.problem
            textFormat: Text.PlainText
            color: EditionPage.style.pink
            font: EditionPage.style.text(16)
            wrapMode: Text.Wrap
        }

        Text {
            topPadding: 7
            bottomPadding: 7
            text: EditionPage.updates.version
            textFormat: Text.PlainText
            color: EditionPage.style.ink2
            font: EditionPage.style.text(18)
        }
    }

    Heading { text: EditionPage.texts.help }

    Item {
        width: page.width
        height: feedbackButton.height + 14
        PlainButton {
            id: feedbackButton
            anchors.verticalCenter: parent.verticalCenter
            label: EditionPage.texts.sendFeedback
            onClicked: EditionPage.updates.sendFeedback()
        }
    }
}
