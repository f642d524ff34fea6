/*
 * Loads a folder of art files at construction, then serves animations, baked frames, rim masks and
 * emissives from caches filled on request. What cannot be loaded or baked is replaced by a
 * built-in silhouette and logged once. frame() and rimMask() keep one remap per sprite; below them
 * sharedBake finds equal bakes again through weak references. When frame() drops entries for a new
 * remap, emissives whose image no cached frame holds go too. The caches have no lock, so
 * checkThread calls fatal when a request comes from a thread other than the builder's.
 */
#include "hibit/ArtLibrary.h"

#include "base/AtomicFile.h"
#include "base/Fatal.h"
#include "base/Resources.h"
#include "base/Utf8.h"

#include <system_error>
#include <tuple>

namespace kestrovan {

namespace {

// An empty text passes; ArtFile::parse then reports the missing header.
bool isUtf8(std::string_view text) {
    while (!text.empty()) {
        char32_t code = 0;
        const std::size_t length = decodeUtf8(text, code);
        if (length == 0) {
            return false;
        }
        text.remove_prefix(length);
    }
    return true;
}

// "hero" and "idle" give "hero.idle", the form of an art file's stem, so the same key finds an
// animation in files_ and its fault in failures_.
std::string animationKey(std::string_view sprite, std::string_view name) {
    std::string key;
    key.reserve(sprite.size() + name.size() + 1);
    key += sprite;
    key += '.';
    key += name;
    return key;
}

// An ellipse that fills 12 by 16 pixels, anchored at the middle of its bottom edge.
ArtFile buildSilhouette() {
    constexpr int width = 12;
    constexpr int height = 16;
    ArtFrame frame;
    frame.mode = BakeMode::flat;
    for (int y = 0; y < height; ++y) {
        std::string row;
        for (int x = 0; x < width; ++x) {
            // Tests the pixel's centre, with both axes scaled to run from -1 to 1. In the top row
            // ny is -0.9375, which leaves room for an nx of about 0.35 either way, so only x 4 to
            // 7 are filled.
            const double ny = (y + 0.5 - 8) / 8;
            const double nx = (x + 0.5 - 6) / 6;
            row += ny * ny + nx * nx <= 1 ? 'B' : '.';
        }
        frame.rows.push_back(std::move(row));
    }
    ArtFile file;
    file.name = "silhouette.idle";
    file.animation.frames.push_back(std::move(frame));
    file.animation.durations = {1};
    file.animation.anchor = {6, 16};
    file.animation.alpha = 1;
    file.animation.width = width;
    file.animation.height = height;
    return file;
}

// The remap a frame bakes with: the caller's, with the frame's own entries over it.
ArtRemap bakeRemap(const ArtRemap& caller, const ArtFrame& frame) {
    if (!frame.remap) {
        return caller;
    }
    ArtRemap merged = caller;
    for (const auto& [letter, ramp] : *frame.remap) {
        merged[letter] = ramp;
    }
    return merged;
}

// Makes room for an entry under `remap`: a sprite's entries cached under
// another remap go. True when something went.
template <class Cache>
bool evictOtherRemaps(Cache& cache, const ArtRemap& remap) {
    // An empty cache only takes over the new remap. Nothing was dropped, so the answer is false
    // and frame() skips its sweep of the emissives.
    if (cache.entries.empty()) {
        cache.remap = remap;
        return false;
    }
    if (cache.remap == remap) {
        return false;
    }
    cache.entries.clear();
    cache.remap = remap;
    return true;
}

}  // namespace

// The colour is compared channel by channel, so rims that differ only in alpha keep separate
// masks.
bool ArtLibrary::RimSlot::operator<(const RimSlot& other) const {
    return std::tie(name, index, side, color.r, color.g, color.b, color.a) <
           std::tie(other.name, other.index, other.side, other.color.r, other.color.g, other.color.b, other.color.a);
}

// A missing folder is recorded as a failure, and the library then answers with silhouettes. Its
// key "Art" cannot clash with an animation key, as those contain a dot.
ArtLibrary::ArtLibrary(const std::optional<std::filesystem::path>& directory, LogSink log)
    : log_("Kestrovan", "art", std::move(log)), owner_(std::this_thread::get_id()) {
    if (!directory) {
        failures_["Art"] = "art folder missing";
        return;
    }
    load(*directory);
}

void ArtLibrary::load(const std::filesystem::path& directory) {
    std::error_code error;
    std::filesystem::directory_iterator entries(directory, error);
    if (error) {
        failures_["Art"] = "art folder missing";
        return;
    }
    // When increment fails, the iterator becomes the end iterator and the loop stops by its
    // condition. That is why the error is looked at again after the loop.
    for (const std::filesystem::directory_iterator end; entries != end; entries.increment(error)) {
        if (error) {
            break;
        }
        const std::filesystem::path& path = entries->path();
        if (path.extension() == ".txt") {
            loadFile(path);
        }
    }
    if (error) {
        // The listing broke off; what was read stays, and the self-check sees the fault.
        failures_["Art"] = "art folder could not be listed: " + error.message();
    }
}

// Puts the file into files_ or the reason into failures_, both under the file's stem, so
// animation() finds either by the same key. A fault in one file does not stop the others from
// loading.
void ArtLibrary::loadFile(const std::filesystem::path& file) {
    const std::string base = file.stem().string();
    std::string bytes;
    if (const std::error_code error = readFileLimited(file, maxFileBytes, bytes)) {
        failures_[base] = error.message();
        return;
    }
    if (!isUtf8(bytes)) {
        failures_[base] = "not UTF-8 text";
        return;
    }
    ArtFileResult parsed = ArtFile::parse(bytes);
    if (const ArtFileError* fault = parsed.error()) {
        failures_[base] = fault->description();
        return;
    }
    ArtFile& art = std::get<ArtFile>(parsed);
    // Requests find a file by its stem. A copy whose name field still names another animation is
    // refused here.
    if (art.name != base) {
        failures_[base] = ArtFileError{0, "file says name " + art.name}.description();
        return;
    }
    files_.insert_or_assign(base, std::move(art));
}

void ArtLibrary::checkThread() const {
    if (std::this_thread::get_id() != owner_) {
        fatal("ArtLibrary used from a thread other than the one that built it");
    }
}

// Only the first reason for a key is logged. Without the set, each call of animation() for a
// missing file would write another line.
void ArtLibrary::logOnce(const std::string& key, std::string_view reason) {
    if (!logged_.insert(key).second) {
        return;
    }
    std::string line = "art ";
    line += key;
    line += ": ";
    line += reason;
    line += ", drawing a silhouette";
    log_.error(line);
}

// The reference stays valid while the library lives: it points into files_, which is filled only
// during construction, or to the static silhouette.
const ArtAnimation& ArtLibrary::animation(std::string_view sprite, std::string_view name) {
    checkThread();
    const std::string key = animationKey(sprite, name);
    if (const auto found = files_.find(key); found != files_.end()) {
        return found->second.animation;
    }
    const auto failure = failures_.find(key);
    logOnce(key, failure != failures_.end() ? std::string_view(failure->second) : std::string_view("file missing"));
    return silhouette().animation;
}

// The result is not null, and rimMask() and dropStaleEmissives() rely on that when they
// dereference a frame. Without `mode` the frame is baked in its own mode.
BakedFrameRef ArtLibrary::bakeFrame(std::string_view sprite, std::string_view name, std::int64_t index,
                                    const ArtRemap& remap, std::optional<BakeMode> mode) {
    const ArtAnimation& art = animation(sprite, name);
    const std::string frameKey = animationKey(sprite, name) + "." + std::to_string(index);
    // For a missing animation `art` is the silhouette with its single frame, so index 0 is baked
    // like any other frame and index 1 ends here.
    if (index < 0 || static_cast<std::uint64_t>(index) >= art.frames.size()) {
        logOnce(frameKey, "no frame " + std::to_string(index));
        return silhouetteFrame();
    }
    const ArtFrame& source = art.frames[static_cast<std::size_t>(index)];
    BakedFrameRef baked = sharedBake(source, mode.value_or(source.mode), bakeRemap(remap, source));
    if (!baked) {
        logOnce(frameKey, "bake failed");
        return silhouetteFrame();
    }
    return baked;
}

// Lets frames with the same rows, mode and remap share one bake, even across sprites. The hash
// only narrows the search; the full comparison decides. The entries hold weak references, so a
// bake lives only as long as a cache or a caller holds it.
BakedFrameRef ArtLibrary::sharedBake(const ArtFrame& source, BakeMode mode, const ArtRemap& remap) {
    std::size_t hash = std::hash<int>()(static_cast<int>(mode));
    const auto mix = [&hash](std::size_t value) { hash ^= value + 0x9e3779b97f4a7c15ull + (hash << 6) + (hash >> 2); };
    for (const std::string& row : source.rows) {
        mix(std::hash<std::string>()(row));
    }
    // Only the letters are hashed. Remaps that give the same letters different ramps get equal
    // hashes and are told apart by the comparison below.
    for (const auto& [letter, ramp] : remap) {
        mix(std::hash<char>()(letter));
    }
    const auto [first, last] = shared_.equal_range(hash);
    for (auto it = first; it != last; ++it) {
        const SharedBake& known = it->second;
        // Equal addresses mean the same source frame, which saves comparing the rows.
        if (known.mode == mode && (known.rows == &source.rows || *known.rows == source.rows) && known.remap == remap) {
            if (BakedFrameRef alive = known.frame.lock()) {
                return alive;
            }
        }
    }
    std::optional<BakedFrame> made = HiBitBaker::bake(source.rows, mode, remap);
    if (!made) {
        return nullptr;
    }
    auto frame = std::make_shared<const BakedFrame>(std::move(*made));
    // Each 64th insertion first clears out the entries whose bake is gone, so they do not pile up.
    if (++sharedInsertions_ % 64 == 0) {
        std::erase_if(shared_, [](const auto& entry) { return entry.second.frame.expired(); });
    }
    // Stores the address of the rows, not a copy, so they must outlive the entry. bakeFrame passes
    // frames from files_ or from the static silhouette, and both stay in place.
    shared_.emplace(hash, SharedBake{&source.rows, mode, remap, frame});
    return frame;
}

// Answers from the sprite's cache when the remap matches, otherwise bakes and stores the result.
// Silhouettes are stored as well, so a missing frame is not looked up again under the same remap.
BakedFrameRef ArtLibrary::frame(std::string_view sprite, std::string_view name, std::int64_t index,
                                const ArtRemap& remap, std::optional<BakeMode> mode) {
    checkThread();
    FrameSlot slot{animationKey(sprite, name), index, mode};
    auto cached = cache_.find(sprite);
    if (cached != cache_.end() && cached->second.remap == remap) {
        if (const auto hit = cached->second.entries.find(slot); hit != cached->second.entries.end()) {
            return hit->second;
        }
    }
    // Comes before the eviction, while the old frames still keep their shared bakes alive. If a
    // frame's own remap overrides the only letter that changed, the merged remap is the same and
    // the old bake is found again.
    BakedFrameRef baked = bakeFrame(sprite, name, index, remap, mode);
    if (cached == cache_.end()) {
        cached = cache_.emplace(std::string(sprite), SpriteCache<FrameSlot, BakedFrameRef>{}).first;
    }
    if (evictOtherRemaps(cached->second, remap)) {
        dropStaleEmissives();
    }
    cached->second.entries.insert_or_assign(std::move(slot), baked);
    return baked;
}

raster::ImageRef ArtLibrary::rimMask(std::string_view sprite, std::string_view name, std::int64_t index,
                                     const ArtRemap& remap, RimLight::Side side, RGBA color) {
    checkThread();
    RimSlot slot{animationKey(sprite, name), index, side, color};
    if (const auto cached = rims_.find(sprite); cached != rims_.end() && cached->second.remap == remap) {
        if (const auto hit = cached->second.entries.find(slot); hit != cached->second.entries.end()) {
            return hit->second;
        }
    }
    // Takes the frame in its own mode through frame(), which may itself drop the sprite's cached
    // frames if the remap has changed.
    const BakedFrameRef source = frame(sprite, name, index, remap, std::nullopt);
    raster::ImageRef mask = HiBitBaker::rimMask(*source, side, color);
    // A failed mask is not cached, so the next request tries again.
    if (!mask) {
        return nullptr;
    }
    auto cached = rims_.find(sprite);
    if (cached == rims_.end()) {
        cached = rims_.emplace(std::string(sprite), SpriteCache<RimSlot, raster::ImageRef>{}).first;
    }
    // The answer is not needed, as emissives depend on cached frames and not on rim masks.
    evictOtherRemaps(cached->second, remap);
    cached->second.entries.insert_or_assign(std::move(slot), mask);
    return mask;
}

raster::ImageRef ArtLibrary::emissive(const BakedFrame& frame) {
    checkThread();
    // Without an image there is no address to store the result under.
    if (!frame.image) {
        return HiBitBaker::emissive(frame);
    }
    if (const auto found = emissives_.find(frame.image.get()); found != emissives_.end()) {
        return found->second.second;
    }
    raster::ImageRef made = HiBitBaker::emissive(frame);
    // The image is kept beside the result, so its address cannot pass to another image while the
    // entry exists.
    emissives_.emplace(frame.image.get(), std::make_pair(frame.image, made));
    return made;
}

// Looks through the frames of all sprites, because sharedBake may have given two of them the same
// image and one may still hold it.
void ArtLibrary::dropStaleEmissives() {
    if (emissives_.empty()) {
        return;
    }
    std::set<const raster::Image*> live;
    for (const auto& [sprite, cached] : cache_) {
        for (const auto& [slot, baked] : cached.entries) {
            live.insert(baked->image.get());
        }
    }
    std::erase_if(emissives_, [&](const auto& entry) { return !live.contains(entry.first); });
}

// Fills the frame cache for a sprite ahead of use and returns its number of frames, counting those
// already cached; a sprite without files gives 0.
std::int64_t ArtLibrary::bakeAll(std::string_view sprite, const ArtRemap& remap) {
    checkThread();
    const std::string prefix = std::string(sprite) + ".";
    std::int64_t total = 0;
    // The dot in the prefix keeps "hero" from matching "heroine.idle". Keys are sorted, so the
    // matches lie side by side from lower_bound on.
    for (auto it = files_.lower_bound(prefix); it != files_.end() && it->first.starts_with(prefix); ++it) {
        const std::string_view animationName = std::string_view(it->first).substr(prefix.size());
        const auto count = static_cast<std::int64_t>(it->second.animation.frames.size());
        for (std::int64_t index = 0; index < count; ++index) {
            frame(sprite, animationName, index, remap, std::nullopt);
        }
        total += count;
    }
    return total;
}

// Returns false at once if loading left a failure or no file. Otherwise it goes through all files
// and records the faults in failures_, so a call after a failed check returns false without
// repeating the work.
bool ArtLibrary::checkAll() {
    checkThread();
    if (!failures_.empty() || files_.empty()) {
        return false;
    }
    std::map<std::string, const ArtAnimation*> firstOfSprite;
    for (const auto& [name, file] : files_) {
        const std::string sprite = name.substr(0, name.find('.'));
        const ArtAnimation& art = file.animation;
        // emplace keeps the sprite's first animation in key order, and the later ones are measured
        // against it.
        const auto [first, added] = firstOfSprite.emplace(sprite, &art);
        if (!added && (first->second->width != art.width || first->second->height != art.height ||
                       first->second->anchor != art.anchor)) {
            failures_[sprite] = "animations differ in size or anchor";
        }
    }
    for (const auto& [name, file] : files_) {
        const auto& frames = file.animation.frames;
        for (std::size_t index = 0; index < frames.size(); ++index) {
            const ArtFrame& source = frames[index];
            // Calls the baker directly, so the check leaves the caches as they were. It covers a
            // frame's own mode and remap, not those a caller may pass.
            if (!HiBitBaker::bake(source.rows, source.mode, source.remap.value_or(ArtRemap{}))) {
                failures_[name + "." + std::to_string(index)] = "bake failed";
            }
        }
    }
    return failures_.empty();
}

const ArtFile& ArtLibrary::silhouette() {
    static const ArtFile file = buildSilhouette();
    return file;
}

// Baked once on first use. A failure is fatal because there is nothing left to fall back on.
const BakedFrameRef& ArtLibrary::silhouetteFrame() {
    static const BakedFrameRef baked = [] {
        std::optional<BakedFrame> made = HiBitBaker::bake(silhouette().animation.frames.front().rows, BakeMode::flat);
        if (!made) {
            fatal("the silhouette cannot be baked");
        }
        return std::make_shared<const BakedFrame>(std::move(*made));
    }();
    return baked;
}

// A path that is no folder and a failed test both give an empty result, which the constructor
// takes as a missing folder.
std::optional<std::filesystem::path> ArtLibrary::bundledDirectory() {
    std::filesystem::path folder = resourceRoot() / "Art";
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        return std::nullopt;
    }
    return folder;
}

}  // namespace kestrovan
