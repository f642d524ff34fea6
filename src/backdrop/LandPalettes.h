#pragma once

// Each land's palettes: a complete sky palette as base plus the extra colour
// slots only that land's art uses, read from backdrops.json against the sky
// palettes. Forest, mountain and beach have one palette per sky key, the
// dungeon one fixed palette, and the ruins use the sky palettes as they are.

#include "core/Identifiers.h"
#include "hibit/RGBA.h"
#include "sky/SkyPalette.h"
#include "sky/SkyWeights.h"

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrovan {

struct LandPalette {
    struct Slot {
        std::vector<RGBA> colors;
        std::optional<double> alpha;
        friend bool operator==(const Slot&, const Slot&) = default;
    };

    SkyPalette base;
    // The land's extra slots by name; empty for the ruins.
    std::map<std::string, Slot, std::less<>> extra;

    // The colours of a slot the land declares; asking for any other slot or an
    // index beyond its colours stops the program.
    const std::vector<RGBA>& colors(std::string_view slot) const;
    RGBA color(std::string_view slot, std::size_t index) const;
    // The slot's alpha, or 1 when it has none.
    double alpha(std::string_view slot) const;

    friend bool operator==(const LandPalette&, const LandPalette&) = default;
};

struct LandPalettes {
    struct Declared {
        Land land;
        std::string_view slot;
        std::size_t colors;
        bool alpha;
    };

    // The extra slots of each land, in order, with their exact colour counts.
    static constexpr std::array<Declared, 15> declared{{
        {Land::forest, "canopyLit", 1, false},
        {Land::forest, "cap", 1, false},
        {Land::forest, "flies", 1, true},
        {Land::mountain, "snow", 2, false},
        {Land::mountain, "fringe", 1, false},
        {Land::mountain, "mist", 1, true},
        {Land::mountain, "lights", 2, true},
        {Land::beach, "sea", 3, false},
        {Land::beach, "glint", 1, false},
        {Land::beach, "foam", 1, false},
        {Land::beach, "stripe", 1, false},
        {Land::beach, "palm", 1, false},
        {Land::beach, "cloud", 1, true},
        {Land::beach, "lamp", 0, true},
        {Land::dungeon, "bricks", 3, false},
    }};

    // The sky palettes the file was read against.
    SkyPalettes sky;
    // Forest, mountain and beach: all six keys each.
    std::map<Land, std::map<SkyKey, LandPalette>> keys;
    // The dungeon's single palette.
    std::map<Land, LandPalette> fixed;

    // The largest backdrops.json that is read.
    static constexpr std::size_t maxFileBytes = 1 << 20;

    // Reads a whole backdrops.json against the sky palettes; none when
    // anything in it is refused.
    static std::optional<LandPalettes> read(std::string_view data, const SkyPalettes& sky);
    // Reads the file at `path` against `sky`. When either is missing, or the
    // file is unreadable, too large or refused, writes the one line
    // "backdrops.json missing or refused: every land falls back to the ruins"
    // to `log` and gives none.
    static std::optional<LandPalettes> load(const std::optional<SkyPalettes>& sky,
                                            const std::optional<std::filesystem::path>& path,
                                            const std::function<void(std::string_view)>& log);
    // Art/backdrops.json of the program's resources, or none when it is not there.
    static std::optional<std::filesystem::path> bundledPath();
    // The palettes of bundledPath() against SkyPalettes::bundled(), read once
    // on first use; a refusal is logged to the program's log.
    static const std::optional<LandPalettes>& bundled();

    // The palette of a land for a key: the sky palette with no slots for the
    // ruins, the fixed palette for the dungeon.
    LandPalette palette(Land land, SkyKey key) const;
    // The land's palette mixed by the live weights. Weights with no positive
    // entry give the land's night palette.
    LandPalette blend(Land land, const SkyWeights& weights) const;
    // The weighted sum of the colours, rounded half away from zero, clamped
    // to 0...255, opaque.
    static RGBA mix(std::span<const std::pair<RGBA, double>> colors);

    friend bool operator==(const LandPalettes&, const LandPalettes&) = default;
};

}  // namespace kestrovan
