#pragma once

// The colours of the scenery at the six key moments of the day, read from
// sky.json, the built-in night palette, and the tint the sky casts on the
// stage's sprites.

#include "base/JsonFwd.h"
#include "hibit/RGBA.h"
#include "sky/SkyWeights.h"

#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kestrovan {

// A palette object that breaks one of the rules of the format: `what()` is the
// message ("bad haze rgb", "expected 4 colors", "bad color #A0B0C0",
// "1.5 not in 0...1"), `codingPath` where in the document it happened.
class SkyPaletteError : public std::runtime_error {
public:
    SkyPaletteError(std::string codingPath, const std::string& message)
        : std::runtime_error(message), codingPath(std::move(codingPath)) {}

    std::string codingPath;
};

struct SkyPalette {
    struct Haze {
        RGBA rgb;
        double alpha = 0;
        friend bool operator==(const Haze&, const Haze&) = default;
    };
    struct Ground {
        std::vector<RGBA> top;  // 2
        std::vector<RGBA> mid;  // 2
        RGBA low;
        std::vector<RGBA> grass;  // 2
        RGBA stone;
        friend bool operator==(const Ground&, const Ground&) = default;
    };
    struct Tint {
        RGBA color;
        // 0 leaves the sprites untouched, 1 multiplies them by the full colour.
        double amount = 0;
        friend bool operator==(const Tint&, const Tint&) = default;
    };

    std::vector<RGBA> sky;  // 4, one per sky stop
    RGBA ridge;
    RGBA tower;
    RGBA edge;
    std::vector<RGBA> runes;  // 2
    double runeAlpha = 0;
    std::vector<RGBA> motes;  // 3
    double starAlpha = 0;
    Haze haze;
    Ground ground;
    Tint tint;

    // Positions of the four sky colours along the height of the sky gradient.
    static constexpr std::array<double, 4> skyStops{0, 0.38, 0.68, 1};

    // The built-in palette of the night, which needs no file.
    static const SkyPalette& night();

    // Reads one palette object. Throws SkyPaletteError for a value outside the
    // rules and JsonError for a missing member or a value of the wrong type.
    static SkyPalette decode(const Json& object, const std::string& codingPath = "");

    // The written form: the members of a palette object, colours as "#rrggbb".
    Json encode() const;

    friend bool operator==(const SkyPalette&, const SkyPalette&) = default;
};

struct SkyPalettes {
    // Always all six keys.
    std::map<SkyKey, SkyPalette> keys;

    // The largest sky.json that is read.
    static constexpr std::size_t maxFileBytes = 1 << 20;

    // Reads a whole sky.json; none when anything in it is refused.
    static std::optional<SkyPalettes> read(std::string_view data);
    // Reads the file at `path` (at most maxFileBytes); none when it is missing,
    // unreadable, too large or refused.
    static std::optional<SkyPalettes> load(const std::filesystem::path& path);
    // Art/sky.json of the program's resources, or none when it is not there.
    static std::optional<std::filesystem::path> bundledPath();
    // The palettes of bundledPath(), read once on first use.
    static const std::optional<SkyPalettes>& bundled();

    // The palette of a key; every key is present in palettes that were read.
    const SkyPalette& operator[](SkyKey key) const;

    friend bool operator==(const SkyPalettes&, const SkyPalettes&) = default;
};

// The factors by which the stage sprites' red, green and blue are multiplied.
struct SkyTint {
    double r = 1;
    double g = 1;
    double b = 1;

    // The sum over the live keys of weight × (1 − amount × (1 − channel/255)),
    // not rounded, clamped or divided by the total weight.
    static SkyTint blend(const SkyWeights& weights, const SkyPalettes& palettes);

    friend bool operator==(const SkyTint&, const SkyTint&) = default;
};

}  // namespace kestrovan
