#pragma once

// What of a window's picture has to go to the X server again: the rectangle
// around every pixel that differs from the picture the server holds, and that
// rectangle's pixels laid out row after row as a request carries them.

#include <QImage>
#include <QRect>

#include <span>
#include <vector>

namespace kestrovan {

// The smallest rectangle that holds every pixel in which `after` differs
// from `before`; empty when none does. The whole of `after` when the two
// differ in size or format.
QRect changedArea(const QImage& before, const QImage& after);

// The pixels of `area` (inside `picture`, 32 bits a pixel) row after row, with
// no gap between rows: the picture's own memory when the area spans its whole
// width and the rows have no padding, else copied into `scratch`.
std::span<const uchar> areaPixels(const QImage& picture, const QRect& area, std::vector<uchar>& scratch);

}  // namespace kestrovan
