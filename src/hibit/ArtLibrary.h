#pragma once

// The one place the game's sprites come from. At construction the library
// reads every art file "<sprite>.<animation>.txt" of the Art folder; after
// that it hands out animations and baked frames by sprite, animation, frame
// index, remap and bake mode, baking each frame the first time it is asked
// for and caching it. It never fails towards its callers: a missing or
// refused animation, an index past the end or a frame the baker refuses is
// drawn as a built-in silhouette, and the reason is logged once per key.
//
// Frames that come out the same (the same rows, mode and remap, in whatever
// sprite, animation or position) are baked once and shared while any of
// them is in use.
//
// A sprite's frames are cached under one remap at a time: asking for a frame
// of a sprite under another remap evicts all of that sprite's frames baked
// under other remaps. Rim masks follow the same rule on their own; emissive
// images are kept by the identity of their frame's image and go when that
// frame leaves the cache.
//
// The library is not thread-safe. It belongs to the thread that built it
// (the main thread) and stops the program when called from another one;
// work elsewhere bakes through HiBitBaker itself or through a library of its
// own.

#include "base/Log.h"
#include "hibit/ArtFile.h"
#include "hibit/HiBitBaker.h"
#include "hibit/RGBA.h"
#include "raster/Image.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kestrovan {

// A baked frame shared between the cache and its users; never null.
using BakedFrameRef = std::shared_ptr<const BakedFrame>;

class ArtLibrary {
public:
    // Art files larger than this are refused unread.
    static constexpr std::size_t maxFileBytes = std::size_t{4} << 20;

    // Loads every art file of `directory`. Without a folder, or with one that
    // cannot be listed, failures() holds "Art": "art folder missing" and every
    // sprite is the silhouette. Log lines go to `log`, else to the program's log.
    explicit ArtLibrary(const std::optional<std::filesystem::path>& directory, LogSink log = {});

    ArtLibrary(const ArtLibrary&) = delete;
    ArtLibrary& operator=(const ArtLibrary&) = delete;

    // The loaded files by base name, which is also their name "<sprite>.<animation>".
    const std::map<std::string, ArtFile>& files() const { return files_; }
    // What failed and why: a file's base name, "Art", a sprite name (from
    // checkAll) or "<sprite>.<animation>.<index>".
    const std::map<std::string, std::string>& failures() const { return failures_; }

    // The animation "<sprite>.<name>", or the silhouette's.
    const ArtAnimation& animation(std::string_view sprite, std::string_view name);

    // Frame `index` of the animation baked with the caller's remap (under the
    // frame's own remap) and mode (else the frame's own).
    BakedFrameRef frame(std::string_view sprite, std::string_view name, std::int64_t index, const ArtRemap& remap = {},
                        std::optional<BakeMode> mode = std::nullopt);

    // The rim mask of a frame (baked without a mode) for a side and colour,
    // or null when the baker makes none.
    raster::ImageRef rimMask(std::string_view sprite, std::string_view name, std::int64_t index, const ArtRemap& remap,
                             RimLight::Side side, RGBA color);

    // The frame's glowing pixels alone, or null when nothing glows.
    raster::ImageRef emissive(const BakedFrame& frame);

    // Bakes every frame of every loaded animation of the sprite under the
    // remap; the total number of frames of those animations.
    std::int64_t bakeAll(std::string_view sprite, const ArtRemap& remap);

    // The self-check: true when every art file is sound. Records sprites whose
    // animations differ in size or anchor and frames the baker refuses.
    bool checkAll();

    // The built-in stand-in: a 12 x 16 upright ellipse anchored at (6, 16).
    static const ArtFile& silhouette();
    // The silhouette baked flat, once.
    static const BakedFrameRef& silhouetteFrame();

    // The Art folder of the program's resources, or none when there is none.
    static std::optional<std::filesystem::path> bundledDirectory();

private:
    struct FrameSlot {
        std::string name;  // "<sprite>.<animation>"
        std::int64_t index = 0;
        std::optional<BakeMode> mode;

        auto operator<=>(const FrameSlot&) const = default;
    };
    struct RimSlot {
        std::string name;
        std::int64_t index = 0;
        RimLight::Side side = RimLight::Side::left;
        RGBA color;

        bool operator<(const RimSlot& other) const;
    };
    // Everything cached of one sprite, all under the same remap.
    template <class Slot, class Value>
    struct SpriteCache {
        ArtRemap remap;
        std::map<Slot, Value> entries;
    };

    void load(const std::filesystem::path& directory);
    void loadFile(const std::filesystem::path& file);
    void logOnce(const std::string& key, std::string_view reason);
    BakedFrameRef bakeFrame(std::string_view sprite, std::string_view name, std::int64_t index, const ArtRemap& remap,
                            std::optional<BakeMode> mode);
    void dropStaleEmissives();
    void checkThread() const;
    // Identical frames (the same rows, mode and remap), wherever they appear,
    // are baked once and shared while any is in use.
    BakedFrameRef sharedBake(const ArtFrame& source, BakeMode mode, const ArtRemap& remap);

    struct SharedBake {
        const std::vector<std::string>* rows = nullptr;
        BakeMode mode = BakeMode::shade;
        ArtRemap remap;
        std::weak_ptr<const BakedFrame> frame;
    };

    std::map<std::string, ArtFile> files_;
    std::map<std::string, std::string> failures_;
    std::map<std::string, SpriteCache<FrameSlot, BakedFrameRef>, std::less<>> cache_;
    std::map<std::string, SpriteCache<RimSlot, raster::ImageRef>, std::less<>> rims_;
    std::unordered_map<const raster::Image*, std::pair<raster::ImageRef, raster::ImageRef>> emissives_;
    std::unordered_multimap<std::size_t, SharedBake> shared_;  // by a hash of the rows, mode and remap
    std::size_t sharedInsertions_ = 0;
    std::set<std::string> logged_;
    LogChannel log_;
    std::thread::id owner_;
};

}  // namespace kestrovan
