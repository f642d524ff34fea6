import QtQuick
import Kestrovan.Panel

// Lets its one content take its natural height at the given width, up to
// `proposedHeight`; the content is laid over the whole item.
Item {
    id: fit

    default property Item content
    property real proposedHeight: Infinity

    implicitWidth: content ? content.implicitWidth : 0
    implicitHeight: content ? PanelGeometry.fitHeight(content.implicitHeight, proposedHeight) : 0

    onContentChanged: {
        if (content) {
            content.parent = fit
            content.x = 0
            content.y = 0
            content.width = Qt.binding(() => fit.width)
            content.height = Qt.binding(() => fit.height)
        }
    }
}
