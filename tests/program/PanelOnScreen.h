#pragma once

// The game's panel on a private X display under openbox, at a desktop scale
// given to Qt as a user gives it, and what the X server shows of it.

#include "panel/PanelRoot.h"
#include "program/GamesPanel.h"
#include "shell/ScreenGeometry.h"
#include "shell/XDesktop.h"
#include "viewdata/PanelPalette.h"

#include <gtest/gtest.h>

#include <QQuickItem>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace kestrovan {

// The window's place and size on the X screen, in device pixels, as the
// server has it.
inline QRect serverGeometry(WId window) {
    std::istringstream lines(testing::output("xwininfo", {"-id", QString::number(window)}));
    QRect geometry;
    for (std::string line; std::getline(lines, line);) {
        const auto number = [&](const std::string& label) -> std::optional<int> {
            const auto at = line.find(label);
            return at == std::string::npos ? std::nullopt : std::optional(std::atoi(line.c_str() + at + label.size()));
        };
        if (const auto x = number("Absolute upper-left X:")) {
            geometry.moveLeft(*x);
        } else if (const auto y = number("Absolute upper-left Y:")) {
            geometry.moveTop(*y);
        } else if (const auto width = number("Width:")) {
            geometry.setWidth(*width);
        } else if (const auto height = number("Height:")) {
            geometry.setHeight(*height);
        }
    }
    return geometry;
}

// Where the layout puts `item` in the window, in device pixels, each edge
// on the nearest pixel edge.
inline QRect devicePixels(const QQuickItem& item, double ratio) {
    const QRectF scene = item.mapRectToScene(QRectF(0, 0, item.width(), item.height()));
    return pixelRect(QRectF(scene.topLeft() * ratio, scene.size() * ratio));
}

inline bool isColour(QRgb pixel, PanelColor colour) {
    const PanelRgb want = panelRgb(colour);
    return std::abs(qRed(pixel) - want.r) <= 2 && std::abs(qGreen(pixel) - want.g) <= 2 &&
           std::abs(qBlue(pixel) - want.b) <= 2;
}

// The items of the tree under `root` named `name`, in the tree's order.
inline std::vector<const QQuickItem*> itemsNamed(const QQuickItem& root, const QString& name) {
    std::vector<const QQuickItem*> found;
    for (const QQuickItem* child : root.childItems()) {
        if (child->objectName() == name) {
            found.push_back(child);
        }
        const auto below = itemsNamed(*child, name);
        found.insert(found.end(), below.begin(), below.end());
    }
    return found;
}

// Opens the game's panel at `textSize`, its top edge `top` points down the
// screen, as a hover opens it, or as a new Text size opens it again while it
// is open: the content made first, then the window at the height it
// measured, which settles after the first frame.
inline void openAt(testing::GamesPanel& made, double textSize, double top = 20) {
    made.settings.setPanelScale(textSize);
    made.panel.prepare();
    const QRect screen = primaryGeometry();
    const double width = PanelRoot::width * textSize;
    const double height = made.state.height() * textSize;
    made.panel.open(Rect{20, screen.height() - top - height, width, height}, false);
    made.state.setIsOpen(true);
}

// The game's panel under openbox, at a desktop scale given to Qt as a user
// gives it (QT_SCALE_FACTOR), the window taking the height its content
// measures as the program has it take it.
struct PanelUnderOpenbox {
    std::optional<testing::Openbox> openbox;
    testing::GamesPanel made;

    PanelUnderOpenbox() {
        made.state.onHeightChange = [this](double height) {
            made.panel.setHeight(height * made.settings.panelScale());
        };
    }
};

}  // namespace kestrovan

// Sets the desktop scale, which Qt reads once, when the application starts:
// each test runs in a process of its own.
#define KESTROVAN_DESKTOP_SCALE(scale)                                                \
    do {                                                                              \
        if (::kestrovan::testing::applicationSlot()) {                                \
            GTEST_SKIP() << "the desktop scale is set before the application starts"; \
        }                                                                             \
        ::setenv("QT_SCALE_FACTOR", QByteArray::number(scale).constData(), 1);        \
        KESTROVAN_NEEDS_DISPLAY();                                                    \
    } while (false)
