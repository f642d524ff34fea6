#pragma once

// The game measures screens in points with the origin at the bottom-left corner
// of the primary screen and y growing upwards; Qt and X11 measure from the
// top-left of the virtual desktop with y growing downwards. These two functions
// are the only place where one becomes the other.

#include <QRect>
#include <QRectF>

#include "base/Geometry.h"

namespace kestrovan {

// `primary` is the primary screen's geometry in Qt's coordinates.
Rect fromQt(const QRectF& rect, const QRect& primary);
QRectF toQt(const Rect& rect, const QRect& primary);

}  // namespace kestrovan
