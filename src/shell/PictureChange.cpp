/*
 * Narrows a picture down to what changed and lays those pixels out for sending. The rows are
 * settled first with whole-row comparisons, so the slower search by pixel runs only between the
 * first and last row that differ.
 */
#include "shell/PictureChange.h"

#include <algorithm>
#include <cstring>

namespace kestrovan {

QRect changedArea(const QImage& before, const QImage& after) {
    if (before.size() != after.size() || before.format() != after.format() || before.depth() != 32) {
        return after.rect();
    }
    const int width = after.width();
    const int height = after.height();
    // Counts the pixels alone, so bytes that pad a row never make it differ.
    const auto rowBytes = static_cast<std::size_t>(width) * 4;
    const auto differs = [&](int y) {
        return std::memcmp(before.constScanLine(y), after.constScanLine(y), rowBytes) != 0;
    };
    int top = 0;
    while (top < height && !differs(top)) {
        ++top;
    }
    if (top == height) {
        return {};
    }
    int bottom = height - 1;
    // Needs no lower bound: row `top` is known to differ and stops it.
    while (!differs(bottom)) {
        --bottom;
    }
    // These starting values make the first row searched in full. If it differs at columns 3 and 7
    // of 10, later rows are compared only at 0 to 2 and at 9 and 8.
    int left = width;
    int right = -1;
    for (int y = top; y <= bottom; ++y) {
        const auto* a = reinterpret_cast<const quint32*>(before.constScanLine(y));
        const auto* b = reinterpret_cast<const quint32*>(after.constScanLine(y));
        // Only what lies outside the columns found so far can widen them.
        for (int x = 0; x < left; ++x) {
            if (a[x] != b[x]) {
                left = x;
                break;
            }
        }
        for (int x = width - 1; x > right; --x) {
            if (a[x] != b[x]) {
                right = x;
                break;
            }
        }
    }
    // Both corners belong to the rectangle: columns 3 to 7 give a width of 5.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

std::span<const uchar> areaPixels(const QImage& picture, const QRect& area, std::vector<uchar>& scratch) {
    const auto rowBytes = static_cast<std::size_t>(area.width()) * 4;
    const auto bytes = rowBytes * static_cast<std::size_t>(area.height());
    if (area.isEmpty()) {
        return {};
    }
    if (area.x() == 0 && area.width() == picture.width() &&
        static_cast<std::size_t>(picture.bytesPerLine()) == rowBytes) {
        // Points into the picture, so the picture must stay alive and unchanged while the span is
        // used; the span returned further down depends on `scratch` in the same way.
        return {picture.constScanLine(area.y()), bytes};
    }
    scratch.resize(bytes);
    for (int y = 0; y < area.height(); ++y) {
        std::memcpy(scratch.data() + static_cast<std::size_t>(y) * rowBytes,
                    picture.constScanLine(area.y() + y) + static_cast<std::size_t>(area.x()) * 4, rowBytes);
    }
    return {scratch.data(), bytes};
}

}  // namespace kestrovan
