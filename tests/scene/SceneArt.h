#pragma once

// Small art files written into a temporary folder, for tests that need an
// art library with sprites of their own.

#include "hibit/ArtLibrary.h"
#include "layers/Timeline.h"
#include "raster/Image.h"
#include "raster/Png.h"
#include "sky/SkyMoment.h"
#include "sky/SkyWeights.h"
#include "support/TempFolder.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kestrovan::testing {

// Late afternoon, the sun low over the right of the skyline.
inline SkyMoment evening() {
    SkyMoment m;
    m.events.sunrise = 1000;
    m.events.sunset = 2000;
    m.date = 1900;
    m.sun.elevation = 10;
    m.sun.hourAngle = 60;
    m.dayProgress = 0.9;
    m.weights = SkyWeights::at(10, 60);
    return m;
}

struct FrameArt {
    std::vector<std::string> rows{};
    std::string mode = "shade";
    int dx = 0;
    int dy = 0;
    std::string extra{};  // rim or remap lines
};

struct AnimationArt {
    std::string name{};  // "<sprite>.<animation>"
    int anchorX = 0;
    int anchorY = 0;
    std::vector<int> durations{};
    std::vector<FrameArt> frames{};
    std::string alpha = "1";
    std::string header{};  // e.g. "hitAt 1\n"

    std::string text() const {
        const auto& first = frames.front().rows;
        std::string out = "name " + name + "\nsize " + std::to_string(first.front().size()) + " " +
                          std::to_string(first.size()) + "\nframes " + std::to_string(frames.size()) + "\ndurations";
        for (const int d : durations) {
            out += " " + std::to_string(d);
        }
        out +=
            "\nanchor " + std::to_string(anchorX) + " " + std::to_string(anchorY) + "\nalpha " + alpha + "\n" + header;
        for (std::size_t f = 0; f < frames.size(); ++f) {
            const FrameArt& frame = frames[f];
            out += "\nframe " + std::to_string(f) + "\nmode " + frame.mode + "\ndx " + std::to_string(frame.dx) +
                   "\ndy " + std::to_string(frame.dy) + "\n" + frame.extra;
            for (const std::string& row : frame.rows) {
                out += row + "\n";
            }
        }
        return out;
    }
};

// `count` rows of `width` times `c`.
inline std::vector<std::string> block(int width, int count, char c = 'R') {
    return std::vector<std::string>(static_cast<std::size_t>(count), std::string(static_cast<std::size_t>(width), c));
}

// An art folder and the library that read it.
struct ArtFixture {
    TempFolder folder;
    std::unique_ptr<ArtLibrary> library;

    explicit ArtFixture(const std::vector<AnimationArt>& animations) {
        for (const AnimationArt& art : animations) {
            writeText(folder.path() / (art.name + ".txt"), art.text());
        }
        library = std::make_unique<ArtLibrary>(folder.path(), [](const LogRecord&) {});
    }
};

// A media clock set by hand, installed as the thread's timeline.
struct ManualTimeline {
    double now = 0;
    layers::Timeline timeline{[this] { return now; }};
    layers::Timeline::Scope scope{timeline};
};

inline std::uint64_t fnv1a(const std::vector<std::uint8_t>& bytes) {
    std::uint64_t h = 14695981039346656037ull;
    for (const std::uint8_t b : bytes) {
        h = (h ^ b) * 1099511628211ull;
    }
    return h;
}

}  // namespace kestrovan::testing
