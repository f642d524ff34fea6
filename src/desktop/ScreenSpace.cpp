#include "desktop/ScreenSpace.h"

namespace kestrovan {

// QRect's bottom() is top + height - 1; the edges below use top + height.

Rect fromQt(const QRectF& rect, const QRect& primary) {
    const double primaryBottom = double(primary.y()) + primary.height();
    return {rect.x() - primary.x(), primaryBottom - (rect.y() + rect.height()), rect.width(), rect.height()};
}

QRectF toQt(const Rect& rect, const QRect& primary) {
    const double primaryBottom = double(primary.y()) + primary.height();
    return {rect.x + primary.x(), primaryBottom - rect.maxY(), rect.width, rect.height};
}

}  // namespace kestrovan
