#pragma once

#include "layers/Layer.h"
#include "layers/Timeline.h"
#include "raster/Image.h"

#include <cstdint>
#include <vector>

namespace kestrovan::layers::testing {

// A media clock the test sets by hand.
struct ManualClock {
    double now = 0;
    Timeline::Clock clock() {
        return [this] { return now; };
    }
};

// A width x height image of one premultiplied colour.
inline raster::ImageRef solid(int width, int height, raster::Pixel p) {
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < width * height; ++i) {
        bytes.insert(bytes.end(), {p.r, p.g, p.b, p.a});
    }
    return raster::Image::make(width, height, std::move(bytes));
}

inline LayerRef layerAt(Rect frame) {
    LayerRef layer = Layer::make();
    layer->setFrame(frame);
    return layer;
}

}  // namespace kestrovan::layers::testing
