#pragma once

// The primary screen's geometry that desktop/ScreenSpace.h converts against,
// and the whole-pixel rectangle of a converted one.

#include <QGuiApplication>
#include <QRect>
#include <QScreen>

#include <cmath>

namespace kestrovan {

// Empty when Qt has no screen.
inline QRect primaryGeometry() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

// Each edge rounded to the nearest pixel.
inline QRect pixelRect(const QRectF& rect) {
    const int left = static_cast<int>(std::lround(rect.left()));
    const int top = static_cast<int>(std::lround(rect.top()));
    return {left, top, static_cast<int>(std::lround(rect.right())) - left,
            static_cast<int>(std::lround(rect.bottom())) - top};
}

}  // namespace kestrovan
