#pragma once

// The text art files of sprite animations and their strict reader.
//
// A file is a header (name, size, frames, durations, anchor, alpha, and an
// optional hitAt) and one block per frame: "frame <n>", the frame's fields
// (mode, dx, dy, and optional rim and remap), then its rows, one character a
// pixel. The reader accepts exactly that grammar and stops at the first fault
// with an error that names the line.

#include "hibit/RGBA.h"
#include "hibit/Ramp.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kestrovan {

// How the baker colours a frame. Files may name only shade, white and flat;
// hurt and hurtFade are asked for at run time.
enum class BakeMode { shade, white, flat, hurt, hurtFade };

inline constexpr std::array<BakeMode, 3> fileBakeModes{BakeMode::shade, BakeMode::white, BakeMode::flat};
inline constexpr std::array<BakeMode, 5> allBakeModes{BakeMode::shade, BakeMode::white, BakeMode::flat, BakeMode::hurt,
                                                      BakeMode::hurtFade};

std::string_view rawValue(BakeMode mode);
std::optional<BakeMode> bakeModeFromRaw(std::string_view raw);

// A rim light on one side of a frame.
struct RimLight {
    enum class Side { left, right };  // "L" and "R" in files

    Side side = Side::left;
    RGBA color;
    double alpha = 0;

    friend bool operator==(const RimLight&, const RimLight&) = default;
};

std::string_view rawValue(RimLight::Side side);
std::optional<RimLight::Side> rimSideFromRaw(std::string_view raw);

// A frame's own recolouring: material letter to ramp.
using ArtRemap = std::map<char, Ramp>;

struct ArtFrame {
    // Top to bottom; one character a pixel, left to right.
    std::vector<std::string> rows;
    BakeMode mode = BakeMode::shade;
    std::int64_t dx = 0;
    std::int64_t dy = 0;
    std::optional<RimLight> rim;
    // Absent without a remap line; never present and empty.
    std::optional<ArtRemap> remap;

    friend bool operator==(const ArtFrame&, const ArtFrame&) = default;
};

// A point in art pixels, x to the right, y downward from the top-left corner.
struct ArtPoint {
    std::int64_t x = 0;
    std::int64_t y = 0;

    friend bool operator==(const ArtPoint&, const ArtPoint&) = default;
};

struct ArtAnimation {
    std::vector<ArtFrame> frames;
    // One per frame, each at least 1, in steps of 1/12 second.
    std::vector<std::int64_t> durations;
    ArtPoint anchor;
    // The frame at whose start an action lands; the first when absent.
    std::optional<std::int64_t> hitAt;
    double alpha = 1;
    std::int64_t width = 0;
    std::int64_t height = 0;

    friend bool operator==(const ArtAnimation&, const ArtAnimation&) = default;
};

struct ArtFileError {
    // 1-based; 0 for a fault found outside the file's lines.
    std::int64_t line = 0;
    std::string message;

    // "art file line <line>: <message>"
    std::string description() const;

    friend bool operator==(const ArtFileError&, const ArtFileError&) = default;
};

struct ArtFile;
struct ArtFileResult;

struct ArtFile {
    // "<sprite>.<animation>"
    std::string name;
    // The file holds the marker line "# cleaned".
    bool cleaned = false;
    ArtAnimation animation;

    static constexpr std::string_view cleanedMarker = "# cleaned";

    // Reads the whole text of one file: the file, or the first fault.
    static ArtFileResult parse(std::string_view text);

    friend bool operator==(const ArtFile&, const ArtFile&) = default;
};

struct ArtFileResult : std::variant<ArtFile, ArtFileError> {
    using variant::variant;

    const ArtFile* file() const { return std::get_if<ArtFile>(this); }
    const ArtFileError* error() const { return std::get_if<ArtFileError>(this); }
};

}  // namespace kestrovan
