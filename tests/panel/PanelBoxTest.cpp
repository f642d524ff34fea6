#include "panel/PanelTestSupport.h"

#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <memory>

namespace kestrovan {
namespace {

// A list of eight round boxes in a clipping view, 100 points tall, in the
// lower half of a taller window: the view's own ground is black, the
// window's grey, the boxes red and, once recoloured, green. Below the boxes
// the list runs on, so that it can scroll them wholly out of the view, where
// they would lie over the window's upper half.
const char* const boxList = R"(
import QtQuick
import Kestrovan.Panel

Rectangle {
    id: host
    width: 200
    height: 500
    color: "#808080"

    property alias list: list
    property color boxColor: "#ff0000"

    Flickable {
        id: list
        objectName: "list"
        x: 20
        y: 360
        width: 160
        height: 100
        clip: true
        contentHeight: column.height

        Rectangle {
            width: list.width
            height: column.height
            color: "black"
        }
        Column {
            id: column
            spacing: 4

            Repeater {
                model: 8
                PanelBox {
                    width: 160
                    height: 30
                    radius: 6
                    borderWidth: 1
                    borderColor: "white"
                    color: host.boxColor
                }
            }
            Item {
                width: 1
                height: 600
            }
        }
    }
}
)";

// The software scene graph still asks a box to draw when it is marked dirty
// after a clipping view has scrolled it wholly out of sight, with an empty
// region to draw in: the box draws nothing there, and no pixel of the list's
// boxes lies outside the view, neither of a box wholly out of it nor of one
// that is partly in.
TEST(PanelBoxTest, ABoxScrolledOutOfItsClipDrawsNothingOutsideIt) {
    testing::guiApplication();
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData(boxList, QUrl(QStringLiteral("qrc:/panel-box-test/list.qml")));
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root != nullptr) << component.errorString().toStdString();
    auto* item = qobject_cast<QQuickItem*>(root.get());
    ASSERT_TRUE(item != nullptr);

    QQuickWindow window;
    item->setParentItem(window.contentItem());
    window.resize(200, 500);
    window.show();
    const double ratio = window.effectiveDevicePixelRatio();
    auto* list = item->findChild<QQuickItem*>(QStringLiteral("list"));
    ASSERT_TRUE(list != nullptr);
    const QRectF shown = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
    const QRect inside(
        QPoint(static_cast<int>(shown.left() * ratio), static_cast<int>(shown.top() * ratio)),
        QPoint(static_cast<int>(shown.right() * ratio) - 1, static_cast<int>(shown.bottom() * ratio) - 1));

    // Pixels of the boxes' fill (pure red or green; their smoothed edges
    // mix with white, grey or black) inside the view and outside it.
    struct Count {
        int inside = 0;
        int outside = 0;
    };
    const auto count = [&](const QImage& image, QRgb fill) {
        Count found;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) == fill) {
                    ++(inside.contains(x, y) ? found.inside : found.outside);
                }
            }
        }
        return found;
    };

    // Unscrolled, the first boxes show in the view and nothing outside it.
    const Count first = count(window.grabWindow().convertToFormat(QImage::Format_RGB32), qRgb(255, 0, 0));
    EXPECT_GT(first.inside, 1000);
    EXPECT_EQ(first.outside, 0);

    // Scrolled down until the last box's lower half alone is in view, the
    // others wholly out of it above; then every box is recoloured, which
    // marks each one to be drawn again.
    list->setProperty("contentY", 8 * 34 - 4 - 15);
    window.grabWindow();
    root->setProperty("boxColor", QColor(0, 255, 0));
    const QImage image = window.grabWindow().convertToFormat(QImage::Format_RGB32);
    const Count scrolled = count(image, qRgb(0, 255, 0));
    EXPECT_GT(scrolled.inside, 100);
    EXPECT_EQ(scrolled.outside, 0);
}

}  // namespace
}  // namespace kestrovan
