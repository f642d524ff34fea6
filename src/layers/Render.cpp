#include "layers/Render.h"

#include <pixman.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <list>
#include <memory>
#include <numeric>
#include <optional>
#include <unordered_map>
#include <vector>

namespace kestrovan::layers {

// The part of a picture that stays from frame to frame: the picture as it
// stood just before the first layer drawn onto it that can change by itself
// (as its own look, or within a group drawn apart), and the layers drawn onto
// it before that one, in their order. A later frame of the same tree starts
// from that picture and leaves out what those layers drew, as long as the same
// layers come first in the same order and none of them was edited since the
// model revision it was taken at (a group drawn apart: nothing in it);
// otherwise it has to be drawn whole.
struct StillPart {
    std::vector<uint32_t> words;
    std::vector<const Layer*> layers;
    std::uint64_t revision = 0;
};

namespace {

// Compositing works on native 32-bit words a, r, g, b (premultiplied), where
// pixman has its fastest paths; images are converted once and remembered.
constexpr pixman_format_code_t working = PIXMAN_a8r8g8b8;

constexpr int largestSide = 16384;
constexpr std::size_t largestPixelCount = std::size_t{1} << 24;

int roundToInt(double v) {
    return static_cast<int>(std::floor(v + 0.5));
}

double clamp01(double v) {
    return std::isnan(v) ? 0 : std::clamp(v, 0.0, 1.0);
}

// A z position that orders: one that is not a number counts as 0.
double zKey(const Presentation& look) {
    return std::isnan(look.zPosition) ? 0 : look.zPosition;
}

struct PixelRect {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;

    bool empty() const { return x1 <= x0 || y1 <= y0; }
    int width() const { return x1 - x0; }
    int height() const { return y1 - y0; }
    PixelRect meet(const PixelRect& o) const {
        return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    }
};

// A layer's bounds in device pixels, y down, before rounding.
struct DeviceRect {
    double x0, y0, x1, y1;
    PixelRect pixels() const {
        auto limit = [](double v) { return std::isnan(v) ? 0.0 : std::clamp(v, -1e6, 1e6); };
        return {roundToInt(limit(x0)), roundToInt(limit(y0)), roundToInt(limit(x1)), roundToInt(limit(y1))};
    }
};

struct PixmanRef {
    pixman_image_t* image = nullptr;
    explicit PixmanRef(pixman_image_t* i) : image(i) {}
    ~PixmanRef() {
        if (image != nullptr) {
            pixman_image_unref(image);
        }
    }
    PixmanRef(const PixmanRef&) = delete;
    PixmanRef& operator=(const PixmanRef&) = delete;
};

// A surface to draw on: its pixel (0, 0) lies at device pixel (x, y).
struct Surface {
    pixman_image_t* image;
    int x;
    int y;
    // When set, grows to cover every pixel drawn on the surface.
    PixelRect* touched = nullptr;

    void mark(const PixelRect& area) const {
        if (touched == nullptr || area.empty()) {
            return;
        }
        *touched = touched->empty() ? area
                                    : PixelRect{std::min(touched->x0, area.x0), std::min(touched->y0, area.y0),
                                                std::max(touched->x1, area.x1), std::max(touched->y1, area.y1)};
    }
};

// Caches keyed by an object's address drop the entries of objects that are
// gone every so many insertions, so that images replaced over hours do not
// pile up.
template <typename Map, typename Gone>
void forgetGone(Map& map, std::size_t& insertions, Gone gone) {
    if (++insertions % 64 == 0) {
        std::erase_if(map, gone);
    }
}

struct WorkingCopy {
    std::weak_ptr<const raster::Image> source;
    std::vector<uint32_t> pixels;
    bool opaque = true;
    // The pixels that are not fully transparent lie in here.
    PixelRect visible;
    // The part of the picture `pixels` holds; everything outside it is
    // transparent. All of it, but for stretched copies.
    PixelRect held;
};

// The image in working words, converted on first use.
const WorkingCopy& workingCopy(const raster::ImageRef& image) {
    thread_local std::unordered_map<const raster::Image*, WorkingCopy> copies;
    thread_local std::size_t insertions = 0;
    const auto found = copies.find(image.get());
    if (found != copies.end() && found->second.source.lock() == image) {
        return found->second;
    }
    forgetGone(copies, insertions, [](const auto& item) { return item.second.source.expired(); });
    WorkingCopy copy{image, {}, true, {}, {0, 0, image->width(), image->height()}};
    const auto& bytes = image->bytes();
    copy.pixels.resize(bytes.size() / 4);
    const int width = image->width();
    for (std::size_t i = 0; i < copy.pixels.size(); ++i) {
        const std::uint8_t* p = bytes.data() + i * 4;
        copy.pixels[i] = uint32_t{p[3]} << 24 | uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
        copy.opaque = copy.opaque && p[3] == 255;
        if (p[3] != 0) {
            const int x = static_cast<int>(i % static_cast<std::size_t>(width));
            const int y = static_cast<int>(i / static_cast<std::size_t>(width));
            Surface all{nullptr, 0, 0, &copy.visible};
            all.mark({x, y, x + 1, y + 1});
        }
    }
    return copies[image.get()] = std::move(copy);
}

pixman_image_t* wrap(const WorkingCopy& copy) {
    const int width = copy.held.width();
    return pixman_image_create_bits(working, width, copy.held.height(), const_cast<uint32_t*>(copy.pixels.data()),
                                    width * 4);
}

pixman_filter_t pixmanFilter(Filter filter) {
    return filter == Filter::nearest ? PIXMAN_FILTER_NEAREST : PIXMAN_FILTER_BILINEAR;
}

// The stretched copies of images drawn at another size, least recently used
// first out. The strip's sprites come back every few steps, so the copies
// of what is on screen are kept; past the budget the copies longest unused
// go, so that a long game through many lands, tints and sizes holds no more
// than the budget.
class ScaledCopies {
public:
    static constexpr std::size_t budget = std::size_t{4} << 20;

    const WorkingCopy& get(const raster::ImageRef& image, int width, int height, Filter filter) {
        const Key key{image.get(), width, height, filter};
        if (const auto found = index_.find(key); found != index_.end()) {
            if (found->second->copy.source.lock() == image) {
                order_.splice(order_.begin(), order_, found->second);
                return found->second->copy;
            }
            remove(found->second);
        }
        if (++insertions_ % 64 == 0) {
            for (auto it = order_.begin(); it != order_.end();) {
                it = it->copy.source.expired() ? remove(it) : std::next(it);
            }
        }
        Entry& entry = order_.emplace_front(Entry{key, stretched(image, width, height, filter)});
        index_.emplace(key, order_.begin());
        bytes_ += entry.copy.pixels.size() * 4;
        while (bytes_ > budget && order_.size() > 1) {
            remove(std::prev(order_.end()));
        }
        return entry.copy;
    }

private:
    struct Key {
        const raster::Image* image;
        int width;
        int height;
        Filter filter;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            return std::hash<const void*>()(k.image) ^ (static_cast<std::size_t>(k.width) << 1) ^
                   (static_cast<std::size_t>(k.height) << 17) ^ static_cast<std::size_t>(k.filter);
        }
    };
    struct Entry {
        Key key;
        WorkingCopy copy;
    };
    using Order = std::list<Entry>;

    Order::iterator remove(Order::iterator it) {
        bytes_ -= it->copy.pixels.size() * 4;
        index_.erase(it->key);
        return order_.erase(it);
    }

    // The image stretched to width x height, only as far as its visible
    // pixels reach: sprites and their glows are mostly clear margins.
    static WorkingCopy stretched(const raster::ImageRef& image, int width, int height, Filter filter) {
        const WorkingCopy& original = workingCopy(image);
        const double sx = static_cast<double>(width) / image->width();
        const double sy = static_cast<double>(height) / image->height();
        // One source pixel more all round: as far as a filter reaches.
        const PixelRect& v = original.visible;
        PixelRect held =
            PixelRect{static_cast<int>(std::floor((v.x0 - 1) * sx)), static_cast<int>(std::floor((v.y0 - 1) * sy)),
                      static_cast<int>(std::ceil((v.x1 + 1) * sx)), static_cast<int>(std::ceil((v.y1 + 1) * sy))}
                .meet({0, 0, width, height});
        if (held.empty()) {
            held = {0, 0, 1, 1};
        }
        WorkingCopy copy{
            image,
            std::vector<uint32_t>(static_cast<std::size_t>(held.width()) * static_cast<std::size_t>(held.height())),
            original.opaque,
            {0, 0, width, height},
            held};
        PixmanRef source(wrap(original));
        PixmanRef target(wrap(copy));
        pixman_transform_t transform;
        pixman_transform_init_scale(&transform, pixman_double_to_fixed(static_cast<double>(image->width()) / width),
                                    pixman_double_to_fixed(static_cast<double>(image->height()) / height));
        pixman_image_set_transform(source.image, &transform);
        pixman_image_set_filter(source.image, pixmanFilter(filter), nullptr, 0);
        pixman_image_set_repeat(source.image, PIXMAN_REPEAT_PAD);
        pixman_image_composite32(PIXMAN_OP_SRC, source.image, nullptr, target.image, held.x0, held.y0, 0, 0, 0, 0,
                                 held.width(), held.height());
        return copy;
    }

    Order order_;  // most recently used first
    std::unordered_map<Key, Order::iterator, KeyHash> index_;
    std::size_t bytes_ = 0;
    std::size_t insertions_ = 0;
};

// The image stretched to width x height pixels, remembered.
const WorkingCopy& scaledCopy(const raster::ImageRef& image, int width, int height, Filter filter) {
    thread_local ScaledCopies copies;
    return copies.get(image, width, height, filter);
}

// Whether a scale step is a whole number of 16.16 fixed-point units.
bool fixedExact(double step) {
    const double units = step * 65536;
    return units == std::floor(units) && units < 65536.0 * 32768;
}

pixman_image_t* solidAlpha(double alpha) {
    const auto a = static_cast<uint16_t>(std::lround(clamp01(alpha) * 65535));
    const pixman_color_t color{0, 0, 0, a};
    return pixman_image_create_solid_fill(&color);
}

pixman_color_t premultiplied(const Color& c, double opacity) {
    const double a = clamp01(c.a) * clamp01(opacity);
    auto channel = [&](double v) { return static_cast<uint16_t>(std::lround(clamp01(v) * a * 65535)); };
    return {channel(c.r), channel(c.g), channel(c.b), static_cast<uint16_t>(std::lround(a * 65535))};
}

// --- colour matrices -------------------------------------------------------

double srgbToLinear(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double linearToSrgb(double c) {
    return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
}

const std::array<double, 256>& linearOfByte() {
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t{};
        for (int i = 0; i < 256; ++i) {
            t[static_cast<std::size_t>(i)] = srgbToLinear(i / 255.0);
        }
        return t;
    }();
    return table;
}

raster::ImageRef applyMatrices(const raster::Image& source, const std::vector<ColorMatrix>& filters) {
    std::vector<std::uint8_t> bytes = source.bytes();
    const auto& linear = linearOfByte();
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        const int alpha = bytes[i + 3];
        if (alpha == 0) {
            continue;
        }
        const double a = alpha / 255.0;
        // Unpremultiply to the nearest byte, then into linear light.
        auto straight = [&](std::size_t k) {
            const int v = std::min(255, static_cast<int>(std::lround(bytes[i + k] * 255.0 / alpha)));
            return linear[static_cast<std::size_t>(v)];
        };
        double r = straight(0);
        double g = straight(1);
        double b = straight(2);
        for (const ColorMatrix& m : filters) {
            auto row = [&](const Vector4& v) { return v.x * r + v.y * g + v.z * b + v.w * a; };
            const double nr = row(m.rVector);
            const double ng = row(m.gVector);
            const double nb = row(m.bVector);
            r = nr;
            g = ng;
            b = nb;
        }
        auto back = [&](double v) { return static_cast<std::uint8_t>(std::lround(linearToSrgb(clamp01(v)) * alpha)); };
        bytes[i] = back(r);
        bytes[i + 1] = back(g);
        bytes[i + 2] = back(b);
    }
    return raster::Image::makeComposed(source.width(), source.height(), std::move(bytes));
}

struct TintEntry {
    std::weak_ptr<const raster::Image> source;
    std::vector<ColorMatrix> filters;
    raster::ImageRef result;
};

// Sprite frames come back every few steps: keep their tinted copies.
raster::ImageRef tinted(const raster::ImageRef& image, const std::vector<ColorMatrix>& filters) {
    if (filters.empty()) {
        return image;
    }
    thread_local std::unordered_map<const raster::Image*, std::vector<TintEntry>> cache;
    thread_local std::size_t insertions = 0;
    auto& entries = cache[image.get()];
    std::erase_if(entries, [&](const TintEntry& e) { return e.source.lock() != image; });
    for (const TintEntry& entry : entries) {
        if (entry.filters == filters) {
            return entry.result;
        }
    }
    raster::ImageRef result = applyMatrices(*image, filters);
    if (entries.size() >= 2) {
        entries.erase(entries.begin());  // the sky's tint moved on: keep the newest looks
    }
    entries.push_back({image, filters, result});
    forgetGone(cache, insertions, [](const auto& item) {
        return std::all_of(item.second.begin(), item.second.end(),
                           [](const TintEntry& e) { return e.source.expired(); });
    });
    return result;
}

// --- gradients ---------------------------------------------------------------

// The part `part` (relative to the layer's pixel rect) of a gradient over a
// layer of width x height pixels.
raster::ImageRef drawGradient(const GradientLayer& layer, int width, int height, PixelRect part) {
    const auto& colors = layer.colors();
    const std::size_t n = colors.size();
    std::vector<double> stops = layer.locations();
    if (stops.size() != n) {
        stops.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            stops[i] = n == 1 ? 0 : static_cast<double>(i) / static_cast<double>(n - 1);
        }
    }
    const double sx = layer.startPoint().x * width;
    const double sy = (1 - layer.startPoint().y) * height;
    const double dx = layer.endPoint().x * width - sx;
    const double dy = (1 - layer.endPoint().y) * height - sy;
    const double length2 = dx * dx + dy * dy;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(part.width()) * static_cast<std::size_t>(part.height()) *
                                    4);
    std::uint8_t* p = bytes.data();
    for (int y = part.y0; y < part.y1; ++y) {
        for (int x = part.x0; x < part.x1; ++x, p += 4) {
            const double s = length2 > 0 ? ((x + 0.5 - sx) * dx + (y + 0.5 - sy) * dy) / length2 : 0;
            Color c = colors.front();
            if (s >= stops.back()) {
                c = colors.back();
            } else if (s > stops.front()) {
                std::size_t k = 0;
                while (k + 2 < n && s >= stops[k + 1]) {
                    ++k;
                }
                const double span = stops[k + 1] - stops[k];
                const double f = span > 0 ? std::clamp((s - stops[k]) / span, 0.0, 1.0) : 1;
                const Color& a = colors[k];
                const Color& b = colors[k + 1];
                c = {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f, a.a + (b.a - a.a) * f};
            }
            const double alpha = clamp01(c.a);
            p[0] = static_cast<std::uint8_t>(std::lround(clamp01(c.r) * alpha * 255));
            p[1] = static_cast<std::uint8_t>(std::lround(clamp01(c.g) * alpha * 255));
            p[2] = static_cast<std::uint8_t>(std::lround(clamp01(c.b) * alpha * 255));
            p[3] = static_cast<std::uint8_t>(std::lround(alpha * 255));
        }
    }
    return raster::Image::makeComposed(part.width(), part.height(), std::move(bytes));
}

struct GradientEntry {
    std::weak_ptr<const Layer> layer;
    std::vector<Color> colors;
    std::vector<double> locations;
    Point start;
    Point end;
    int width = 0;
    int height = 0;
    PixelRect part;
    raster::ImageRef image;
};

// A gradient is drawn once per look and size, then reused frame after frame.
raster::ImageRef gradientImage(const GradientLayer& layer, int width, int height, PixelRect part) {
    thread_local std::unordered_map<const Layer*, GradientEntry> cache;
    auto found = cache.find(&layer);
    if (found != cache.end()) {
        const GradientEntry& e = found->second;
        if (e.layer.lock().get() == &layer && e.colors == layer.colors() && e.locations == layer.locations() &&
            e.start == layer.startPoint() && e.end == layer.endPoint() && e.width == width && e.height == height &&
            e.part.x0 == part.x0 && e.part.y0 == part.y0 && e.part.x1 == part.x1 && e.part.y1 == part.y1) {
            return e.image;
        }
    }
    thread_local std::size_t insertions = 0;
    forgetGone(cache, insertions, [](const auto& item) { return item.second.layer.expired(); });
    raster::ImageRef image = drawGradient(layer, width, height, part);
    cache[&layer] = {layer.weak_from_this(),
                     layer.colors(),
                     layer.locations(),
                     layer.startPoint(),
                     layer.endPoint(),
                     width,
                     height,
                     part,
                     image};
    return image;
}

// --- drawing -----------------------------------------------------------------

double nextChangeBelow(const Layer& layer, double t);

// Whether a layer was edited after `revision`: its own look or place, and
// with `whole` also its sublayers and mask, all the way down.
bool editedSince(const Layer& layer, std::uint64_t revision, bool whole) {
    if (layer.lookEdited() > revision) {
        return true;
    }
    if (!whole) {
        return false;
    }
    if (layer.sublayersEdited() > revision || (layer.mask() && editedSince(*layer.mask(), revision, true))) {
        return true;
    }
    return std::any_of(layer.sublayers().begin(), layer.sublayers().end(),
                       [&](const LayerRef& sublayer) { return editedSince(*sublayer, revision, true); });
}

// How a Painter meets the still part: it records one while drawing a whole
// picture, or starts from one it was given.
struct StillUse {
    enum class Mode { record, reuse };
    Mode mode;
    StillPart& part;
    pixman_image_t* canvas;
    const uint32_t* canvasWords;
    std::size_t count;
    // Layers drawn onto the canvas so far, up to the first that can change.
    std::size_t visits = 0;
    // Past the still part: everything is drawn as usual.
    bool passed = false;
    // Recording: a still part was taken. Reusing: the layers came in
    // another order, and the picture must be drawn whole.
    bool taken = false;
    bool failed = false;
};

class Painter {
public:
    Painter(double pixelsPerPoint, int height, StillUse* still = nullptr)
        : ppp_(pixelsPerPoint), height_(height), still_(still) {}

    // Draws `layer`, seen as `look`, whose superlayer's coordinate origin lies
    // at `parentOrigin` (root points).
    void draw(const Layer& layer, const Presentation& look, Point parentOrigin, double inherited, Surface target,
              PixelRect clip, double t, bool fades, bool forceOver) {
        if (layer.isHidden()) {
            return;
        }
        const double opacity = inherited * clamp01(look.opacity);
        if (opacity <= 0) {
            return;
        }
        bool drawsOwn = true;
        if (still_ != nullptr && !still_->passed && target.image == still_->canvas) {
            if (still_->failed) {
                return;
            }
            const bool grouped = layer.mask() || (!forceOver && layer.compositing() == Compositing::addition &&
                                                  !layer.sublayers().empty());
            if (still_->mode == StillUse::Mode::record) {
                const bool changes =
                    std::isfinite(layer.nextChange(t)) || (grouped && std::isfinite(nextChangeBelow(layer, t)));
                if (changes) {
                    still_->part.words.assign(still_->canvasWords, still_->canvasWords + still_->count);
                    still_->passed = true;
                    still_->taken = true;
                } else {
                    still_->part.layers.push_back(&layer);
                }
            } else if (still_->visits < still_->part.layers.size()) {
                // A layer that is drawn apart or can be (an additive one
                // whose sublayers come or go) must be as it was all through.
                const bool apart = layer.mask() || (!forceOver && layer.compositing() == Compositing::addition);
                if (still_->part.layers[still_->visits] != &layer || editedSince(layer, still_->part.revision, apart)) {
                    still_->failed = true;
                    return;
                }
                ++still_->visits;
                // Already in the picture: a group whole, else the layer's own
                // look, its sublayers met one by one.
                if (grouped) {
                    return;
                }
                drawsOwn = false;
            } else {
                still_->passed = true;
            }
        }
        const Point origin = originOf(layer, look, parentOrigin);
        const DeviceRect device = deviceBounds(layer, look, parentOrigin);
        if (layer.masksToBounds()) {
            clip = clip.meet(device.pixels());
        }
        if (clip.empty()) {
            return;
        }
        const pixman_op_t op =
            !forceOver && layer.compositing() == Compositing::addition ? PIXMAN_OP_ADD : PIXMAN_OP_OVER;

        if (fades) {
            for (const Layer::Attached& entry : layer.attached()) {
                const auto* fade = std::get_if<FadeTransition>(&entry.animation);
                if (fade == nullptr || !entry.before) {
                    continue;
                }
                const auto at = detail::cycleTime(*fade, t, true, false);
                if (!at || at->heldEnd) {
                    continue;
                }
                const double progress = clamp01(at->time / fade->duration);
                PixmanRef before(blank(clip));
                PixmanRef after(blank(clip));
                PixmanRef mixed(blank(clip));
                if (!before.image || !after.image || !mixed.image) {
                    return;  // no memory for the fade: leave the layer out of this frame
                }
                draw(*entry.before, entry.before->presented(entry.capturedAt), parentOrigin, inherited,
                     {before.image, clip.x0, clip.y0}, clip, entry.capturedAt, false, true);
                draw(layer, look, parentOrigin, inherited, {after.image, clip.x0, clip.y0}, clip, t, false, true);
                PixmanRef keep(solidAlpha(1 - progress));
                PixmanRef take(solidAlpha(progress));
                pixman_image_composite32(PIXMAN_OP_ADD, before.image, keep.image, mixed.image, 0, 0, 0, 0, 0, 0,
                                         clip.width(), clip.height());
                pixman_image_composite32(PIXMAN_OP_ADD, after.image, take.image, mixed.image, 0, 0, 0, 0, 0, 0,
                                         clip.width(), clip.height());
                put(mixed.image, nullptr, clip, target, clip, op);
                return;
            }
        }

        const bool grouped = layer.mask() || (op == PIXMAN_OP_ADD && !layer.sublayers().empty());
        if (!grouped) {
            if (drawsOwn) {
                drawOwn(layer, look, device, opacity, target, clip, op);
            }
            drawSublayers(layer, origin, opacity, target, clip, t);
            return;
        }
        Presentation maskLook;
        if (layer.mask()) {
            // Nothing shows outside the mask's bounds: draw only there.
            const Layer& maskLayer = *layer.mask();
            maskLook = maskLayer.presented(t);
            clip = clip.meet(deviceBounds(maskLayer, maskLook, origin).pixels());
            if (clip.empty()) {
                return;
            }
        }
        PixmanRef content(blank(clip));
        if (!content.image) {
            return;
        }
        PixelRect drawn;
        const Surface group{content.image, clip.x0, clip.y0, &drawn};
        drawOwn(layer, look, device, opacity, group, clip, PIXMAN_OP_OVER);
        drawSublayers(layer, origin, opacity, group, clip, t);
        const PixelRect area = drawn.meet(clip);
        if (area.empty()) {
            return;
        }
        if (!layer.mask()) {
            put(content.image, nullptr, clip, target, area, op);
            return;
        }
        PixmanRef mask(blank(clip));
        if (!mask.image) {
            return;
        }
        const Layer& maskLayer = *layer.mask();
        draw(maskLayer, maskLook, origin, 1, {mask.image, clip.x0, clip.y0}, area, t, true, false);
        put(content.image, mask.image, clip, target, area, op);
    }

private:
    // Where the layer's own coordinates start, in root points.
    static Point originOf(const Layer& layer, const Presentation& look, Point parentOrigin) {
        const Rect b = layer.bounds();
        const Point anchor = layer.anchorPoint();
        return {parentOrigin.x + look.position.x - anchor.x * b.width - b.x,
                parentOrigin.y + look.position.y - anchor.y * b.height - b.y};
    }

    DeviceRect deviceBounds(const Layer& layer, const Presentation& look, Point parentOrigin) const {
        const Rect b = layer.bounds();
        const Point origin = originOf(layer, look, parentOrigin);
        return {(origin.x + b.x) * ppp_, height_ - (origin.y + b.maxY()) * ppp_, (origin.x + b.maxX()) * ppp_,
                height_ - (origin.y + b.y) * ppp_};
    }

    static pixman_image_t* blank(const PixelRect& area) {
        return pixman_image_create_bits(working, area.width(), area.height(), nullptr, 0);
    }

    // Composites `area` of a surface whose pixel (0, 0) lies at device pixel
    // `from` onto the target, through a mask laid out like the surface.
    static void put(pixman_image_t* source, pixman_image_t* mask, const PixelRect& from, Surface target, PixelRect area,
                    pixman_op_t op) {
        const int x = area.x0 - from.x0;
        const int y = area.y0 - from.y0;
        pixman_image_composite32(op, source, mask, target.image, x, y, x, y, area.x0 - target.x, area.y0 - target.y,
                                 area.width(), area.height());
        target.mark(area);
    }

    void drawOwn(const Layer& layer, const Presentation& look, const DeviceRect& device, double opacity, Surface target,
                 PixelRect clip, pixman_op_t op) {
        const PixelRect area = device.pixels().meet(clip);
        if (area.empty()) {
            return;
        }
        if (const auto& background = layer.backgroundColor(); background && background->a > 0) {
            const pixman_color_t color = premultiplied(*background, opacity);
            const pixman_rectangle16_t rect{static_cast<int16_t>(area.x0 - target.x),
                                            static_cast<int16_t>(area.y0 - target.y),
                                            static_cast<uint16_t>(area.width()), static_cast<uint16_t>(area.height())};
            pixman_image_fill_rectangles(op, target.image, &color, 1, &rect);
            target.mark(area);
        }
        if (const auto* gradient = dynamic_cast<const GradientLayer*>(&layer)) {
            // Only the part that shows is drawn: a layer may be far larger than the picture.
            const PixelRect whole = device.pixels();
            const PixelRect shown = whole.meet(clip);
            if (!gradient->colors().empty() && !shown.empty()) {
                const PixelRect part{shown.x0 - whole.x0, shown.y0 - whole.y0, shown.x1 - whole.x0,
                                     shown.y1 - whole.y0};
                const auto image = gradientImage(*gradient, whole.width(), whole.height(), part);
                if (image) {
                    drawImage(image, {double(shown.x0), double(shown.y0), double(shown.x1), double(shown.y1)},
                              Filter::nearest, opacity, target, clip, op);
                }
            }
            return;
        }
        if (look.contents) {
            const auto image = tinted(look.contents, layer.filters());
            if (image) {
                const bool magnifies = device.x1 - device.x0 >= image->width();
                drawImage(image, device, magnifies ? layer.magnificationFilter() : layer.minificationFilter(), opacity,
                          target, clip, op);
            }
        }
    }

    void drawImage(const raster::ImageRef& imageRef, const DeviceRect& device, Filter filter, double opacity,
                   Surface target, PixelRect clip, pixman_op_t op) {
        const raster::Image& image = *imageRef;
        PixelRect area = device.pixels().meet(clip);
        const double width = device.x1 - device.x0;
        const double height = device.y1 - device.y0;
        // Pixman's fixed-point transforms do not reach past 32767 pixels.
        if (area.empty() || width <= 0 || height <= 0 || image.width() > largestSide || image.height() > largestSide) {
            return;
        }
        const WorkingCopy* copy = &workingCopy(imageRef);
        const PixelRect& visible = copy->visible;
        if (visible.empty()) {
            return;
        }
        const double sx = image.width() / width;
        const double sy = image.height() / height;
        // Leave out the image's clear margins (one pixel more for filtering).
        area = area.meet({static_cast<int>(std::floor(device.x0 + visible.x0 / sx)) - 1,
                          static_cast<int>(std::floor(device.y0 + visible.y0 / sy)) - 1,
                          static_cast<int>(std::ceil(device.x0 + visible.x1 / sx)) + 1,
                          static_cast<int>(std::ceil(device.y0 + visible.y1 / sy)) + 1});
        if (area.empty()) {
            return;
        }
        const bool whole = device.x0 == std::floor(device.x0) && device.y0 == std::floor(device.y0) &&
                           width == std::floor(width) && height == std::floor(height);
        int imageWidth = image.width();
        int imageHeight = image.height();
        bool unscaled = sx == 1 && sy == 1 && whole;
        // Pixman adds a scaled image through a slow general path, and lays
        // one over more slowly than an unscaled one: such images are
        // stretched once and remembered. Laid over, only where the copy
        // comes out pixel for pixel as drawing it scaled would: nearest
        // pixels, at steps that 16.16 fixed point holds exactly.
        const bool exactNearest = filter == Filter::nearest && fixedExact(sx) && fixedExact(sy);
        if (!unscaled && whole && (op == PIXMAN_OP_ADD || exactNearest) && width * height <= 1 << 20) {
            imageWidth = static_cast<int>(width);
            imageHeight = static_cast<int>(height);
            copy = &scaledCopy(imageRef, imageWidth, imageHeight, filter);
            unscaled = true;
        }
        // Outside what the copy holds, the source reads as transparent, as
        // the picture is there.
        PixmanRef source(wrap(*copy));
        int sourceX = area.x0;
        int sourceY = area.y0;
        if (unscaled) {
            sourceX = area.x0 - static_cast<int>(device.x0) - copy->held.x0;
            sourceY = area.y0 - static_cast<int>(device.y0) - copy->held.y0;
        } else {
            pixman_transform_t transform;
            pixman_transform_init_identity(&transform);
            transform.matrix[0][0] = pixman_double_to_fixed(sx);
            transform.matrix[0][2] = pixman_double_to_fixed(-device.x0 * sx);
            transform.matrix[1][1] = pixman_double_to_fixed(sy);
            transform.matrix[1][2] = pixman_double_to_fixed(-device.y0 * sy);
            pixman_image_set_transform(source.image, &transform);
            pixman_image_set_filter(source.image, pixmanFilter(filter), nullptr, 0);
            pixman_image_set_repeat(source.image, PIXMAN_REPEAT_PAD);
        }
        PixmanRef mask(opacity < 1 ? solidAlpha(opacity) : nullptr);
        if (op == PIXMAN_OP_OVER && opacity >= 1 && copy->opaque) {
            op = PIXMAN_OP_SRC;  // the same pixels, without reading the target
        }
        pixman_image_composite32(op, source.image, mask.image, target.image, sourceX, sourceY, 0, 0, area.x0 - target.x,
                                 area.y0 - target.y, area.width(), area.height());
        target.mark(area);
    }

    void drawSublayers(const Layer& layer, Point origin, double opacity, Surface target, PixelRect clip, double t) {
        const auto& sublayers = layer.sublayers();
        if (sublayers.empty()) {
            return;
        }
        std::vector<Presentation> looks;
        looks.reserve(sublayers.size());
        std::vector<std::size_t> order(sublayers.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        bool sorted = true;
        for (std::size_t i = 0; i < sublayers.size(); ++i) {
            looks.push_back(sublayers[i]->presented(t));
            if (i > 0 && zKey(looks[i]) < zKey(looks[i - 1])) {
                sorted = false;
            }
        }
        if (!sorted) {
            std::stable_sort(order.begin(), order.end(),
                             [&](std::size_t a, std::size_t b) { return zKey(looks[a]) < zKey(looks[b]); });
        }
        for (const std::size_t i : order) {
            draw(*sublayers[i], looks[i], origin, opacity, target, clip, t, true, false);
        }
    }

    double ppp_;
    double height_;
    StillUse* still_;
};

double nextChangeBelow(const Layer& layer, double t) {
    if (layer.isHidden()) {
        return std::numeric_limits<double>::infinity();
    }
    // A layer that draws nothing for its opacity shows nothing of its
    // sublayers either: only its opacity can bring them back.
    if (clamp01(layer.presented(t).opacity) <= 0) {
        return layer.nextOpacityChange(t);
    }
    double next = layer.nextChange(t);
    for (const LayerRef& sublayer : layer.sublayers()) {
        next = std::min(next, nextChangeBelow(*sublayer, t));
    }
    if (layer.mask()) {
        next = std::min(next, nextChangeBelow(*layer.mask(), t));
    }
    return next;
}

}  // namespace

namespace {

// Draws the picture of `root`; with `still`, records the still part or
// starts from the one given (see StillPart). None when the picture cannot be
// drawn, or when a still part given does not fit the tree as it is now.
raster::ImageRef draw(const Layer& root, double t, double pixelsPerPoint, Color background, StillPart* still,
                      StillUse::Mode mode, bool* tookStill) {
    if (!(pixelsPerPoint > 0) || !std::isfinite(pixelsPerPoint)) {
        return nullptr;
    }
    const double w = std::floor(pixelsPerPoint * root.bounds().width + 0.5);
    const double h = std::floor(pixelsPerPoint * root.bounds().height + 0.5);
    if (!(w >= 1 && h >= 1) || w > largestSide || h > largestSide ||
        static_cast<std::size_t>(w) * static_cast<std::size_t>(h) > largestPixelCount) {
        return nullptr;
    }
    const int width = static_cast<int>(w);
    const int height = static_cast<int>(h);
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    const bool reuse = still != nullptr && mode == StillUse::Mode::reuse;
    if (reuse && still->words.size() != count) {
        return nullptr;
    }
    // Every word is written by the background fill or the still part first.
    const std::unique_ptr<uint32_t[]> words(new uint32_t[count]);
    {
        PixmanRef canvas(pixman_image_create_bits(working, width, height, words.get(), width * 4));
        if (canvas.image == nullptr) {
            return nullptr;
        }
        if (reuse) {
            std::memcpy(words.get(), still->words.data(), count * 4);
        } else {
            const pixman_color_t fill = premultiplied(background, 1);
            const pixman_rectangle16_t all{0, 0, static_cast<uint16_t>(width), static_cast<uint16_t>(height)};
            pixman_image_fill_rectangles(PIXMAN_OP_SRC, canvas.image, &fill, 1, &all);
        }
        std::optional<StillUse> use;
        if (still != nullptr) {
            use.emplace(StillUse{mode, *still, canvas.image, words.get(), count});
        }

        Presentation look = root.presented(t);
        const Rect b = root.bounds();
        look.position = {root.anchorPoint().x * b.width, root.anchorPoint().y * b.height};
        Painter painter(pixelsPerPoint, height, use ? &*use : nullptr);
        painter.draw(root, look, {0, 0}, 1, {canvas.image, 0, 0}, {0, 0, width, height}, t, true, false);
        if (use && (use->failed || (reuse && use->visits < still->layers.size()))) {
            return nullptr;
        }
        if (tookStill != nullptr) {
            *tookStill = use && use->taken;
        }
    }
    // a r g b words -> bytes r g b a, turned in place and then taken as they lie.
    for (std::size_t i = 0; i < count; ++i) {
        const uint32_t w = words[i];
        if constexpr (std::endian::native == std::endian::little) {
            // Swap the red and blue bytes.
            words[i] = (w & 0xff00ff00u) | ((w >> 16) & 0xffu) | ((w & 0xffu) << 16);
        } else {
            words[i] = std::rotl(w, 8);
        }
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(words.get());
    return raster::Image::makeComposed(width, height, std::vector<std::uint8_t>(bytes, bytes + count * 4));
}

}  // namespace

raster::ImageRef render(const Layer& root, double t, double pixelsPerPoint, Color background) {
    return draw(root, t, pixelsPerPoint, background, nullptr, StillUse::Mode::record, nullptr);
}

double nextChange(const Layer& root, double t) {
    return nextChangeBelow(root, t);
}

raster::ImageRef FrameRenderer::frame(const LayerRef& root, double t, double pixelsPerPoint, Color background) {
    const std::uint64_t revision = modelRevision();
    const bool same = image_ && root && root_.lock() == root && revision == revision_ &&
                      pixelsPerPoint == pixelsPerPoint_ && background == background_ &&
                      t >= drawnAt_ - detail::timeEpsilon && t + detail::timeEpsilon < next_;
    drewLast_ = !same;
    if (same) {
        return image_;
    }
    // The still part of the last picture can hold while the root, the
    // picture's size and its background are the same and time has not gone
    // back past it; whether its layers are as they were shows while drawing.
    const bool stillHolds = still_ && image_ && root && root_.lock() == root && pixelsPerPoint == pixelsPerPoint_ &&
                            background == background_ && t >= stillAt_ - detail::timeEpsilon;
    root_ = root;
    revision_ = revision;
    pixelsPerPoint_ = pixelsPerPoint;
    background_ = background;
    drawnAt_ = t;
    image_ = nullptr;
    if (root && stillHolds) {
        image_ = draw(*root, t, pixelsPerPoint, background, still_.get(), StillUse::Mode::reuse, nullptr);
    }
    if (root && !image_) {
        // A new part each time: a copy of this renderer may still hold the last one.
        auto still = std::make_shared<StillPart>();
        still->revision = revision;
        bool took = false;
        image_ = draw(*root, t, pixelsPerPoint, background, still.get(), StillUse::Mode::record, &took);
        stillAt_ = t;
        still_ = took ? std::move(still) : nullptr;
    }
    next_ = root ? layers::nextChange(*root, t) : std::numeric_limits<double>::infinity();
    ++drawn_;
    return image_;
}

}  // namespace kestrovan::layers
