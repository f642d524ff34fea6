#pragma once

// The panel's window in whole points that the software scene graph shows to
// the last device pixel.

#include <QRect>

namespace kestrovan {

// The frame in whole points: its top-left corner on the nearest point and
// its size rounded on its own, so that where the frame stands does not
// change the panel's size (rounded edge by edge, a frame of 460 points from
// 318.49999 to 778.50001, as the conversion between screens can leave it,
// would be 461).
QRect wholePoints(const QRectF& rect);

// The least whole number of points, not below `points`, that the software
// scene graph shows to the window's last device pixel at `ratio` device
// pixels a point, so that the window is never smaller than its content. It
// paints the window's picture at its size in points times the ratio,
// rounded up from a half, as Qt sizes the window; but it paints and hands
// the X server only the whole points it takes that picture to hold (its
// pixels divided by the ratio, cut), and a pixel only where its centre lies
// inside them. Where the points end short of the last pixel's centre (297
// points at 1.25 are 371.25 pixels, of which 370 are shown; 575 points at
// 1.9 end a hair before the 1092.5 of a pixel's centre, 1.9 not being exact
// in binary) the window's last row or column never shows the picture: it
// stays black, or keeps an earlier frame. The points are shown whole where
// they make whole pixels, end past a pixel's centre, or end on it at a ratio
// that is exact in binary (1.25, 1.5). At desktop scales from 1 to 2.5 in
// twentieths the size is at most 10 points above `points` (at 1.05, 1.95
// and 2.05; at most 2 from 1.2 to 1.8).
int shownWhole(int points, double ratio);

}  // namespace kestrovan
