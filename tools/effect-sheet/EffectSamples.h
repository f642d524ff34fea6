/*
 * Builds two fixed lists of samples from constant inputs: procedural effects as one pixel list per
 * step, and a small sprite in three tints. For most effects a helper calls the drawing function
 * once per step number, while the soul bolt gets all its frames from a single call. The tints
 * start from one letter grid baked in two modes, and both bakes feed the frozen and the healed
 * look.
 */
#pragma once

// A fixed set of procedural effects, every step of each, drawn for review by
// the effect-sheet tool and pinned by the scene tests.

#include "hibit/HiBitBaker.h"
#include "scene/BeachEffectArt.h"
#include "scene/DungeonEffectArt.h"
#include "scene/IceArt.h"

#include <string>
#include <unordered_set>
#include <vector>

namespace kestrovan::samples {

struct EffectSample {
    std::string name;
    std::vector<std::vector<IceArt::Pixel>> frames;
};

inline std::vector<EffectSample> effectSamples() {
    std::vector<EffectSample> out;
    // Calls draw with 0 up to count - 1, so a frame's index is its step number: steps(4, ...)
    // draws steps 0, 1, 2 and 3.
    const auto steps = [](int count, auto draw) {
        std::vector<std::vector<IceArt::Pixel>> frames;
        for (int step = 0; step < count; ++step) {
            frames.push_back(draw(step));
        }
        return frames;
    };
    out.push_back({"zap", steps(4, [](int s) { return ZapArt::pixels({16, 14}, {58, 8}, s); })});
    out.push_back({"ink", steps(12, [](int s) { return InkArt::pixels(40, -7, 7, 22, s); })});
    out.push_back({"shot", steps(3, [](int s) { return ShotArt::pixels(12, 50, s); })});
    out.push_back({"heal mote", steps(3, [](int s) { return HealArt::mote({102, 12}, {62, 6}, s); })});
    out.push_back({"heal sigil", steps(13, [](int s) { return HealArt::sigil(62, 10, s); })});
    // A solid block standing in for a figure: 8 columns by 13 heights, 104 cells.
    std::unordered_set<ArtCell> hero;
    for (int x = 4; x <= 11; ++x) {
        for (int up = 0; up <= 12; ++up) {
            hero.insert({x, up});
        }
    }
    out.push_back({"soul bolt", SoulBoltArt::frames(14, hero)});
    out.push_back({"ice", steps(14, [](int s) { return IceArt::pixels(62, -8, 8, 18, s); })});
    return out;
}

struct TintSample {
    std::string name;
    PixelBuffer pixels;
};

// A small sprite as baked, frozen and healed.
inline std::vector<TintSample> tintSamples() {
    const std::vector<std::string> rows{
        "....GGGG....", "..GGGGGGGG..", ".GGGEGGEGGG.", ".GGGEGGEGGG.",
        "GGGGGGGGGGGG", "GGggGGGGggGG", "GggggggggggG", ".gggggggggg.",
    };
    const auto shade = HiBitBaker::bake(rows, BakeMode::shade);
    const auto flat = HiBitBaker::bake(rows, BakeMode::flat);
    if (!shade || !flat) {
        // Both bakes are needed for the tints, so if either fails the list is empty rather than
        // partial.
        return {};
    }
    return {{"sprite", shade->pixels},
            {"frozen", IceArt::frozen(shade->pixels, flat->pixels)},
            {"healed", HealArt::flash(shade->pixels, flat->pixels)}};
}

}  // namespace kestrovan::samples
