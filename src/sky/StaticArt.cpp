/*
 * Provides the pixel work for drawn art: conversions between bytes and unit values, a Gaussian
 * blur, and a Bitmap that fills rectangles and polygons. Pixels are four channels in a row with
 * alpha last, rows from top to bottom. Colours handed to Bitmap carry straight alpha, while its
 * stored bytes are premultiplied; both fill methods go through Bitmap::blend(), which makes that
 * change. The blur works on doubles, with toUnit() and toBytes() as the way in and out.
 */
#include "sky/StaticArt.h"

#include <algorithm>
#include <cmath>

namespace kestrovan {

namespace StaticArt {

// The alpha comes from the argument alone; the one inside `rgba` is ignored.
Color color(RGBA rgba, double alpha) {
    return {rgba.r / 255.0, rgba.g / 255.0, rgba.b / 255.0, alpha};
}

raster::ImageRef premultipliedImage(std::span<const std::uint8_t> bytes, int width, int height) {
    // The sizes are tested first because a negative one would turn into a huge unsigned number in
    // the product.
    if (width < 1 || height < 1 || bytes.size() != static_cast<std::size_t>(width) * height * 4) {
        return nullptr;
    }
    std::vector<std::uint8_t> copy(bytes.begin(), bytes.end());
    for (std::size_t i = 0; i < copy.size(); i += 4) {
        const std::uint8_t alpha = copy[i + 3];
        for (std::size_t c = 0; c < 3; ++c) {
            // A premultiplied channel cannot exceed its alpha, so larger values are cut down:
            // (200, 40, 0) with alpha 128 becomes (128, 40, 0).
            copy[i + c] = std::min(copy[i + c], alpha);
        }
    }
    return raster::Image::make(width, height, std::move(copy));
}

// Blurs in place, with one pass along the rows and one along the columns, which together equal the
// full two-dimensional kernel at far less cost. An empty image, a sigma that is not positive, or
// too short a buffer leaves the pixels as they were.
void gaussianBlur(std::vector<double>& pixels, int width, int height, double sigma, BlurEdge edge) {
    if (width < 1 || height < 1 || !(sigma > 0) || pixels.size() < static_cast<std::size_t>(width) * height * 4) {
        return;
    }
    // Beyond three sigma the curve is close to nothing. A sigma of 1.5 gives radius 5 and 11
    // kernel entries.
    const int radius = static_cast<int>(std::ceil(3 * sigma));
    std::vector<double> kernel(static_cast<std::size_t>(2 * radius + 1));
    double sum = 0;
    for (int i = -radius; i <= radius; ++i) {
        const double k = std::exp(-(static_cast<double>(i) * i) / (2 * sigma * sigma));
        kernel[static_cast<std::size_t>(i + radius)] = k;
        sum += k;
    }
    // Scaled to a sum of 1, so that the blur keeps the overall brightness where the whole kernel
    // is used.
    for (double& k : kernel) {
        k /= sum;
    }
    // The row pass needs its own target, since later pixels in the row still read the unblurred
    // values of earlier ones.
    std::vector<double> pass(pixels.size(), 0.0);
    const auto at = [width](int x, int y) { return (static_cast<std::size_t>(y) * width + x) * 4; };
    const bool repeat = edge == BlurEdge::repeat;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double acc[4] = {0, 0, 0, 0};
            // In repeat mode the kernel runs its full width and the clamp below reuses the border
            // pixel. Otherwise it is cut at the border without being rescaled, so edges fade as if
            // the outside were transparent: at x = 2 with radius 5 it starts at −2.
            const int lo = repeat ? -radius : std::max(-radius, -x);
            const int hi = repeat ? radius : std::min(radius, width - 1 - x);
            for (int i = lo; i <= hi; ++i) {
                const double k = kernel[static_cast<std::size_t>(i + radius)];
                const std::size_t src = at(std::clamp(x + i, 0, width - 1), y);
                for (int c = 0; c < 4; ++c) {
                    acc[c] += k * pixels[src + c];
                }
            }
            const std::size_t dst = at(x, y);
            for (int c = 0; c < 4; ++c) {
                pass[dst + c] = acc[c];
            }
        }
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double acc[4] = {0, 0, 0, 0};
            const int lo = repeat ? -radius : std::max(-radius, -y);
            const int hi = repeat ? radius : std::min(radius, height - 1 - y);
            for (int i = lo; i <= hi; ++i) {
                const double k = kernel[static_cast<std::size_t>(i + radius)];
                const std::size_t src = at(x, std::clamp(y + i, 0, height - 1));
                for (int c = 0; c < 4; ++c) {
                    acc[c] += k * pass[src + c];
                }
            }
            const std::size_t dst = at(x, y);
            for (int c = 0; c < 4; ++c) {
                pixels[dst + c] = acc[c];
            }
        }
    }
}

std::vector<double> toUnit(std::span<const std::uint8_t> bytes) {
    std::vector<double> values(bytes.size());
    std::transform(bytes.begin(), bytes.end(), values.begin(), [](std::uint8_t b) { return b / 255.0; });
    return values;
}

std::vector<std::uint8_t> toBytes(std::span<const double> values) {
    std::vector<std::uint8_t> bytes(values.size());
    std::transform(values.begin(), values.end(), bytes.begin(), [](double v) { return unitToByte(v); });
    return bytes;
}

}  // namespace StaticArt

// Negative sizes become 0, and the pixels start fully transparent. `bytes_` is sized from the two
// other members, so they must be declared before it in the class.
Bitmap::Bitmap(int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      bytes_(static_cast<std::size_t>(width_) * height_ * 4, 0) {}

// Lays the colour over the pixel whose first byte is at `index`, which is a byte offset that the
// caller must keep in range. Colour times `a` is premultiplied here, and what was there keeps the
// share 1 − a. Half-covering opaque black with opaque white gives channels of 0.5 and an alpha of
// 1.
void Bitmap::blend(std::size_t index, Color color, double coverage) {
    const double a = std::clamp(color.a * coverage, 0.0, 1.0);
    if (!(a > 0)) {
        return;
    }
    std::uint8_t* p = bytes_.data() + index;
    const double keep = 1 - a;
    p[0] = unitToByte(color.r * a + p[0] / 255.0 * keep);
    p[1] = unitToByte(color.g * a + p[1] / 255.0 * keep);
    p[2] = unitToByte(color.b * a + p[2] / 255.0 * keep);
    p[3] = unitToByte(a + p[3] / 255.0 * keep);
}

void Bitmap::fill(int x, int y, int w, int h, Color color) {
    // The rectangle is cut to the bitmap: x = −3 with w = 5 fills columns 0 and 1. A zero or
    // negative size fills nothing.
    const int x0 = std::max(x, 0);
    const int y0 = std::max(y, 0);
    const long x1 = std::min<long>(static_cast<long>(x) + w, width_);
    const long y1 = std::min<long>(static_cast<long>(y) + h, height_);
    for (long row = y0; row < y1; ++row) {
        for (long col = x0; col < x1; ++col) {
            blend((static_cast<std::size_t>(row) * width_ + col) * 4, color, 1);
        }
    }
}

// Fills the outline with smooth edges, joining the last point to the first. Overlapping parts of
// equal direction count once, because coverage is capped at 1, while parts of opposite direction
// cancel out.
void Bitmap::fillPolygon(std::span<const ArtPointF> points, Color color) {
    if (points.size() < 3 || width_ == 0 || height_ == 0) {
        return;
    }
    // Each edge adds its signed area, row by row, to an accumulation buffer of
    // width + 1 cells a row; the running sum along a row is then the winding-
    // weighted area of each pixel that the polygon covers.
    const std::size_t stride = static_cast<std::size_t>(width_) + 2;
    // The two spare cells per row take the spill at the right border: an edge clamped to x = width
    // writes to cells width and width + 1.
    std::vector<double> acc(stride * height_, 0.0);
    const double w = width_;
    const auto addEdge = [&](ArtPointF p, ArtPointF q) {
        // A horizontal edge spans no height, and its slope would divide by zero.
        if (p.y == q.y || !std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(q.x) || !std::isfinite(q.y)) {
            return;
        }
        double dir = 1;
        // Edges are walked downwards, and `dir` remembers the original direction. The left and
        // right sides of a shape thus add opposite signs, and the running sum returns to 0 beyond
        // it.
        if (p.y > q.y) {
            std::swap(p, q);
            dir = -1;
        }
        const double dxdy = (q.x - p.x) / (q.y - p.y);
        const double top = std::max(p.y, 0.0);
        const double bottom = std::min(q.y, static_cast<double>(height_));
        if (!(top < bottom)) {
            return;
        }
        // Where the edge enters the bitmap, after the part above row 0 is cut off.
        double x = p.x + (top - p.y) * dxdy;
        for (int row = static_cast<int>(std::floor(top)); row < height_ && row < bottom; ++row) {
            const double ya = std::max<double>(row, top);
            const double yb = std::min<double>(row + 1, bottom);
            if (!(yb > ya)) {
                continue;
            }
            const double xnext = x + dxdy * (yb - ya);
            const double d = (yb - ya) * dir;
            double* line = acc.data() + static_cast<std::size_t>(row) * stride;
            // Only the copies are clamped; `x` itself follows the true slope. An edge left of the
            // bitmap still adds its full height to cell 0, so the row to its right counts as
            // inside.
            const double xa = std::clamp(std::min(x, xnext), 0.0, w);
            const double xb = std::clamp(std::max(x, xnext), 0.0, w);
            const int ia = static_cast<int>(std::floor(xa));
            const int ib = static_cast<int>(std::ceil(xb));
            if (ib <= ia + 1) {
                // Within one pixel: the part right of the mean x spills into the next cell.
                const double mid = 0.5 * (xa + xb) - ia;
                // A full-height vertical edge at x = 2.25 adds 0.75 to cell 2 and 0.25 to cell 3,
                // so the running sum reads 0.75 and then stays at 1.
                line[ia] += d * (1 - mid);
                line[ia + 1] += d * mid;
            } else {
                // The edge crosses several pixels in this row, and `s` is its share of height per
                // pixel. From x = 0 to 2 the cells get 0.25, 0.5 and 0.25, for running sums of
                // 0.25, 0.75 and 1. In each branch the shares must add up to `d`, or an error
                // would smear along the rest of the row.
                const double s = 1 / (xb - xa);
                const double fa = xa - ia;
                const double a0 = 0.5 * s * (1 - fa) * (1 - fa);
                const double fb = xb - ib + 1;
                const double am = 0.5 * s * fb * fb;
                line[ia] += d * a0;
                if (ib == ia + 2) {
                    line[ia + 1] += d * (1 - a0 - am);
                } else {
                    const double a1 = s * (1.5 - fa);
                    line[ia + 1] += d * (a1 - a0);
                    for (int i = ia + 2; i < ib - 1; ++i) {
                        line[i] += d * s;
                    }
                    const double a2 = a1 + (ib - ia - 3) * s;
                    line[ib - 1] += d * (1 - a2 - am);
                }
                line[ib] += d * am;
            }
            x = xnext;
        }
    };
    for (std::size_t i = 0; i < points.size(); ++i) {
        addEdge(points[i], points[(i + 1) % points.size()]);
    }
    for (int row = 0; row < height_; ++row) {
        double sum = 0;
        const double* line = acc.data() + static_cast<std::size_t>(row) * stride;
        for (int col = 0; col < width_; ++col) {
            sum += line[col];
            // The absolute value makes the result the same for clockwise and anticlockwise
            // outlines.
            const double coverage = std::min(std::abs(sum), 1.0);
            // Sums of exact areas carry rounding noise; a pixel the polygon
            // misses must stay untouched.
            if (coverage > 1e-9) {
                // Coverage within rounding of 1 is made exactly 1, so an opaque colour leaves no
                // trace of what was below.
                blend((static_cast<std::size_t>(row) * width_ + col) * 4, color, coverage > 1 - 1e-9 ? 1 : coverage);
            }
        }
    }
}

}  // namespace kestrovan
