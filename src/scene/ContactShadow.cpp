#include "scene/ContactShadow.h"

#include "hibit/Ramps.h"
#include "scene/SpriteNode.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <tuple>

namespace kestrovan {

namespace {

float clampedStrength(float strength) {
    if (!(strength > 0)) {
        return 0;
    }
    return std::min(strength, 1.0f);
}

}  // namespace

RGBA ContactShadow::color() {
    static const RGBA shadow = RGBA::hex("#0a0612");
    return shadow;
}

const std::map<SkyKey, float>& ContactShadow::keyOpacity() {
    static const std::map<SkyKey, float> table{
        {SkyKey::night, 0.6f},    {SkyKey::dawn, 0.48f},      {SkyKey::dusk, 0.55f},
        {SkyKey::morning, 0.38f}, {SkyKey::afternoon, 0.38f}, {SkyKey::noon, 0.32f},
    };
    return table;
}

const std::map<Land, float>& ContactShadow::landOpacity() {
    static const std::map<Land, float> table{{Land::dungeon, 0.6f}};
    return table;
}

PixelBuffer ContactShadow::buffer(int canvas, int width, float strength) {
    const int w = std::max(canvas, 1);
    PixelBuffer out(w, 3);
    const float s = clampedStrength(strength);
    if (s <= 0 || width < 1) {
        return out;
    }
    const auto a = static_cast<std::uint8_t>(std::round(153 * static_cast<double>(s)));
    const auto full = static_cast<std::uint8_t>(std::round(255 * static_cast<double>(s)));
    const std::int64_t e = (static_cast<std::int64_t>(canvas) - width) / 2;
    const std::int64_t last = e + width - 1;
    RGBA c = color();

    // Only the columns inside the canvas are drawn.
    const auto paint = [&](int row, std::int64_t from, std::int64_t to, auto alphaOf) {
        for (std::int64_t x = std::max<std::int64_t>(from, 0); x <= std::min<std::int64_t>(to, w - 1); ++x) {
            c.a = alphaOf(x);
            out.set(static_cast<int>(x), row, c);
        }
    };
    paint(1, e, last, [&](std::int64_t x) { return x == e || x == last ? a : full; });
    const int inset = width < 5 ? 1 : width / 5;
    if (inset < width - inset) {
        for (const int row : {0, 2}) {
            paint(row, e + inset, e + width - inset - 1, [&](std::int64_t) { return a; });
        }
    }
    return out;
}

raster::ImageRef ContactShadow::image(int canvas, int width, float strength) {
    using Key = std::tuple<int, int, float>;
    static std::mutex mutex;
    static std::map<Key, raster::ImageRef> images;

    const Key key{canvas, width, clampedStrength(strength)};
    const std::lock_guard lock(mutex);
    if (const auto found = images.find(key); found != images.end()) {
        return found->second;
    }
    raster::ImageRef made = buffer(canvas, width, strength).image();
    if (!made) {
        made = SpriteNode::clear();
    }
    images.emplace(key, made);
    return made;
}

int ContactShadow::width(int base, int lift) {
    const auto k = static_cast<std::int64_t>(std::round(std::max(lift, 0) / 3.0));
    const std::int64_t shortened = base - 2 * k;
    const std::int64_t floor = 4 + base % 2;
    return static_cast<int>(std::max(shortened, floor));
}

std::optional<ContactShadow::Footprint> ContactShadow::footprint(const BakedFrame& frame,
                                                                 const ArtAnimation& animation) {
    const auto bounds = frame.pixels.opaqueBounds();
    if (!bounds) {
        return std::nullopt;
    }
    const int bottom = bounds->y + bounds->height - 1;
    int lo = frame.pixels.width;
    int hi = -1;
    for (int y = std::max(bottom - 1, 0); y <= bottom; ++y) {
        for (int x = 0; x < frame.pixels.width; ++x) {
            if (frame.pixels.at(x, y).a != 0) {
                lo = std::min(lo, x);
                hi = std::max(hi, x);
            }
        }
    }
    if (hi < 0) {
        return std::nullopt;
    }
    return Footprint{static_cast<int>(lo - animation.anchor.x), std::max(hi - lo - 1, 4)};
}

int ContactShadow::bodyPixels(const std::vector<std::string>& rows) {
    const auto& fx = Ramps::fx();
    int count = 0;
    for (const std::string& row : rows) {
        for (const char c : row) {
            if (c != '.' && !fx.contains(c)) {
                ++count;
            }
        }
    }
    return count;
}

float ContactShadow::opacity(const SkyWeights& weights) {
    double sum = 0;
    for (const SkyWeights::Live& live : weights.live()) {
        const auto found = keyOpacity().find(live.key);
        const double keyed = found != keyOpacity().end() ? found->second : 0.6f;
        sum += live.weight * keyed;
    }
    return static_cast<float>(sum);
}

}  // namespace kestrovan
