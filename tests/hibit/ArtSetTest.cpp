// The shipped art set: the list of every animation the game asks for
// (resources/Art/required.json) against the art files in resources/Art.

#include "base/AtomicFile.h"
#include "base/Resources.h"
#include "core/Identifiers.h"
#include "hibit/ArtFile.h"
#include "hibit/ArtLibrary.h"
#include "hibit/HeroLook.h"

#include <fmt/format.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kestrovan {
namespace {

namespace fs = std::filesystem;

// One entry of required.json. Apart from the name and group, each field is a demand that
// ShippedFilesMeetTheirEntries checks, and the defaults ask for nothing beyond one frame.
struct Required {
    std::string name;
    std::string group;
    bool hitAt = false;
    // Frames that must follow the hit frame. It is looked at only when hitAt is set: a hit at
    // index 3 with afterHit 2 needs index 5 to exist, so at least six frames.
    std::int64_t afterHit = 0;
    std::int64_t minFrames = 1;
    // Strings that must each turn up in every frame of the animation; an empty list asks for none.
    std::vector<std::string> eyes;
    // Exact width and height. This is separate from the group's minSize, which is only a lower
    // bound, and both apply when both are given.
    std::optional<std::pair<std::int64_t, std::int64_t>> size;
};

fs::path artFolder() {
    return resourceRoot() / "Art";
}

struct ArtList {
    std::vector<Required> animations;
    std::map<std::string, std::pair<std::int64_t, std::int64_t>> minSize;  // by group
};

// A file that can't be read adds a failure and gives an empty list, so the calling test fails even
// though its loops then have nothing to check. Malformed JSON or a missing required key throws
// instead, which GoogleTest by default reports as a failure of the running test.
ArtList readList() {
    std::string text;
    const std::error_code error = readFileLimited(artFolder() / "required.json", 1 << 20, text);
    if (error) {
        ADD_FAILURE() << "required.json: " << error.message();
        return {};
    }
    const nlohmann::json doc = nlohmann::json::parse(text);
    ArtList list;
    for (const auto& [group, size] : doc.at("minSize").items()) {
        list.minSize[group] = {size.at(0).get<std::int64_t>(), size.at(1).get<std::int64_t>()};
    }
    for (const nlohmann::json& entry : doc.at("animations")) {
        Required r;
        r.name = entry.at("name").get<std::string>();
        r.group = entry.at("group").get<std::string>();
        // From here on the keys are optional: value() falls back to the given default, while at()
        // above throws when the key is absent.
        r.hitAt = entry.value("hitAt", false);
        r.afterHit = entry.value("afterHit", std::int64_t{0});
        r.minFrames = entry.value("minFrames", std::int64_t{1});
        r.eyes = entry.value("eyes", std::vector<std::string>{});
        // The check must come first, because operator[] on a const json object may not be used
        // with a key that is absent.
        if (entry.contains("size")) {
            r.size = {entry["size"].at(0).get<std::int64_t>(), entry["size"].at(1).get<std::int64_t>()};
        }
        list.animations.push_back(std::move(r));
    }
    return list;
}

// Base names of the art files in the folder.
std::set<std::string> shippedNames() {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(artFolder())) {
        if (entry.path().extension() == ".txt") {
            // stem() drops only the last extension, so "warrior.idle.txt" gives "warrior.idle",
            // the same form as the names in the list.
            names.insert(entry.path().stem().string());
        }
    }
    return names;
}

// A file that can't be read gives nullopt without a message, and the caller's own assertion
// reports it. A file that doesn't parse adds its error description first. The result is built from
// the parsed file, so it outlives the local parse result.
std::optional<ArtFile> load(const std::string& name) {
    std::string text;
    if (readFileLimited(artFolder() / (name + ".txt"), 1 << 20, text)) {
        return std::nullopt;
    }
    const ArtFileResult parsed = ArtFile::parse(text);
    if (const ArtFileError* error = parsed.error()) {
        ADD_FAILURE() << name << ": " << error->description();
        return std::nullopt;
    }
    return *parsed.file();
}

// The part before the first dot: "warrior.idle" gives "warrior". Without a dot find() returns npos
// and the whole name comes back.
std::string spriteOf(const std::string& name) {
    return name.substr(0, name.find('.'));
}

TEST(ArtSet, ListNamesEveryAnimationOnceAndKnowsTheGameFixedNames) {
    const ArtList list = readList();
    std::set<std::string> names;
    // Sets of sprites, not of animations, so a sprite with several animations counts once towards
    // its group's total below.
    std::map<std::string, std::set<std::string>> spritesByGroup;
    for (const Required& r : list.animations) {
        EXPECT_TRUE(names.insert(r.name).second) << "listed twice: " << r.name;
        spritesByGroup[r.group].insert(spriteOf(r.name));
    }
    // Every sprite the panel crops has an idle animation listed.
    for (const char* sprite :
         {"warrior", "mage",   "cleric", "rogue",    "bard",     "tower",  "boss",      "king",   "troll",   "octopus",
          "lich",    "rat",    "roach",  "skeleton", "bat",      "slime",  "ghost",     "goblin", "wolf",    "mushroom",
          "beetle",  "orc",    "harpy",  "yeti",     "crab",     "pirate", "jellyfish", "spider", "mimic",   "cultist",
          "sword",   "hammer", "axe",    "dagger",   "staff",    "bow",    "armor",     "robe",   "leather", "chain",
          "cloak",   "hoodie", "amulet", "ring",     "talisman", "key",    "medallion", "duck"}) {
        EXPECT_TRUE(names.contains(std::string(sprite) + ".idle")) << sprite;
    }
    // Adding or removing a sprite means changing these totals along with required.json. A group
    // missing from the list gives an empty set through operator[], so the comparison fails with 0
    // instead of crashing.
    EXPECT_EQ(spritesByGroup["heroes"].size(), 5u);
    EXPECT_EQ(spritesByGroup["bosses"].size(), 6u);
    EXPECT_EQ(spritesByGroup["monsters"].size(), 20u);
    EXPECT_EQ(spritesByGroup["items"].size(), 18u);
}

TEST(ArtSet, EveryArtFileIsListed) {
    std::set<std::string> listed;
    // The range is a member of the temporary list, which keeps the whole temporary alive until the
    // loop ends.
    for (const Required& r : readList().animations) {
        listed.insert(r.name);
    }
    for (const std::string& name : shippedNames()) {
        EXPECT_TRUE(listed.contains(name)) << name << ".txt is not in required.json";
    }
}

// The reverse of EveryArtFileIsListed: with both passing, the folder and the list hold exactly the
// same names.
TEST(ArtSet, EveryListedNameHasAFile) {
    const std::set<std::string> shipped = shippedNames();
    for (const Required& r : readList().animations) {
        EXPECT_TRUE(shipped.contains(r.name)) << "missing " << r.name << ".txt";
    }
}

// Every shipped file reads, carries its own name, meets what its entry asks
// (hit frame, frame counts, eye characters, size) and shares size and anchor
// with the other animations of its sprite.
TEST(ArtSet, ShippedFilesMeetTheirEntries) {
    const ArtList list = readList();
    const std::set<std::string> shipped = shippedNames();
    struct Shape {
        std::int64_t width, height, ax, ay;
        std::string first;
    };
    // The shape of the first listed animation of each sprite, against which the later ones are
    // compared.
    std::map<std::string, Shape> shapes;
    for (const Required& r : list.animations) {
        // A missing file is already reported by EveryListedNameHasAFile, so it is passed over here
        // and the files that do exist still get checked.
        if (!shipped.contains(r.name)) {
            continue;
        }
        SCOPED_TRACE(r.name);
        const std::optional<ArtFile> file = load(r.name);
        // A fatal assertion leaves the whole test, so the entries after a file that doesn't load
        // are not checked in that run. The same goes for the missing hit frame below, where the
        // optional must hold a value before it is read.
        ASSERT_TRUE(file);
        EXPECT_EQ(file->name, r.name);
        const ArtAnimation& a = file->animation;
        EXPECT_GE(static_cast<std::int64_t>(a.frames.size()), r.minFrames);
        if (r.hitAt) {
            ASSERT_TRUE(a.hitAt) << "no hit frame";
            EXPECT_LT(*a.hitAt + r.afterHit, static_cast<std::int64_t>(a.frames.size()));
        }
        for (std::size_t i = 0; i < a.frames.size(); ++i) {
            for (const std::string& eye : r.eyes) {
                // An eye must lie within a single row, since each row is searched on its own; any
                // one row of the frame will do.
                const bool found = std::ranges::any_of(
                    a.frames[i].rows, [&](const std::string& row) { return row.find(eye) != std::string::npos; });
                EXPECT_TRUE(found) << "frame " << i << " has no eye " << eye;
            }
        }
        if (r.size) {
            EXPECT_EQ(a.width, r.size->first);
            EXPECT_EQ(a.height, r.size->second);
        }
        // A group without a minSize entry has no lower bound.
        if (const auto min = list.minSize.find(r.group); min != list.minSize.end()) {
            EXPECT_GE(a.width, min->second.first);
            EXPECT_GE(a.height, min->second.second);
        }
        const Shape shape{a.width, a.height, a.anchor.x, a.anchor.y, r.name};
        // emplace leaves an existing entry alone, so the reference stays the first animation in
        // list order, and its name is the one shown in the message.
        const auto [it, fresh] = shapes.emplace(spriteOf(r.name), shape);
        if (!fresh) {
            const Shape& first = it->second;
            EXPECT_TRUE(first.width == shape.width && first.height == shape.height && first.ax == shape.ax &&
                        first.ay == shape.ay)
                << "size or anchor differs from " << first.first;
        }
    }
}

// Every recolourable region shows in every animation of its class, so that
// each colour the look screen offers changes the hero wherever it is drawn.
TEST(ArtSet, HeroesShowEveryRegionOfTheirClass) {
    // The log callback drops its records; what counts here is the content of the loaded files.
    ArtLibrary library(artFolder(), [](const LogRecord&) {});
    for (const HeroClass heroClass : allCases<HeroClass>()) {
        const std::string sprite(rawValue(heroClass));
        for (const auto& [name, file] : library.files()) {
            // The class's raw value doubles as the sprite name, so this keeps just the animations
            // of that hero.
            if (spriteOf(name) != sprite) {
                continue;
            }
            for (const ColorRegion& region : Regions::of(heroClass)) {
                // A region may be drawn with either case of its letter. The sum needs an
                // upper-case ASCII letter: 'C' is 2 past 'A', which gives 'c'.
                const char lower = static_cast<char>(region.letter - 'A' + 'a');
                // Only the first frame of each animation is searched, so a region that first
                // appears in a later frame does not count.
                const bool shown = std::ranges::any_of(file.animation.frames.front().rows, [&](const std::string& row) {
                    return row.find(region.letter) != std::string::npos || row.find(lower) != std::string::npos;
                });
                EXPECT_TRUE(shown) << name << " does not show the region " << region.id;
            }
        }
    }
}

TEST(ArtSet, ShippedFolderPassesTheSelfCheck) {
    ArtLibrary library(artFolder(), [](const LogRecord&) {});
    EXPECT_TRUE(library.checkAll());
    // checkAll() only answers yes or no; the failures read after it put each key and reason into
    // the test output.
    for (const auto& [key, reason] : library.failures()) {
        ADD_FAILURE() << key << ": " << reason;
    }
}

// Recorded bakes, one file per art file in tests/hibit/art-hashes: a line
// "<frame> <mode> <hash>" for each frame baked in its own mode ("own") and in
// every mode the game asks for at run time. Heroes bake in their class's
// default look. Run with KESTROVAN_RECORD_ART_HASHES=1 to write the files anew.
fs::path hashFolder() {
    return fs::path(KESTROVAN_ART_HASH_DIR);
}

// FNV-1a over 64 bits: xor first, then multiply, with unsigned wrap-around as part of the
// algorithm. It takes the running hash so that several byte runs can be chained. Any change here
// makes every recorded hash stale.
std::uint64_t fnv1a(std::uint64_t hash, const std::vector<std::uint8_t>& bytes) {
    for (const std::uint8_t byte : bytes) {
        hash = (hash ^ byte) * 1099511628211ull;
    }
    return hash;
}

std::uint64_t hashOf(const BakedFrame& frame) {
    std::uint64_t hash = fnv1a(14695981039346656037ull, frame.pixels.bytes);
    // The glow continues the hash of the pixels, so a change in either one changes the result. A
    // frame without glow is hashed by its pixels alone.
    if (frame.glow) {
        hash = fnv1a(hash, frame.glow->bytes());
    }
    return hash;
}

// Bakes each frame in five modes and returns one line for each, so three frames give fifteen
// lines. The name must be in the library and have a dot: "warrior.idle" splits into "warrior" and
// "idle", and without a dot substr() would throw.
std::string bakeRecord(ArtLibrary& library, const std::string& name, const ArtRemap& remap) {
    const std::string sprite = spriteOf(name);
    const std::string animation = name.substr(sprite.size() + 1);
    const std::size_t frames = library.files().at(name).animation.frames.size();
    // nullopt stands for the frame's own mode. The order is part of the recorded text, so moving
    // or adding a mode means recording the files again.
    const std::optional<BakeMode> modes[] = {std::nullopt, BakeMode::white, BakeMode::flat, BakeMode::hurt,
                                             BakeMode::hurtFade};
    std::string record;
    for (std::size_t i = 0; i < frames; ++i) {
        for (const std::optional<BakeMode>& mode : modes) {
            const BakedFrameRef baked = library.frame(sprite, animation, static_cast<std::int64_t>(i), remap, mode);
            // Getting the shared silhouette back instead of a bake of the art fails the test. The
            // check is not fatal, so its hash still goes into the record.
            EXPECT_NE(baked, ArtLibrary::silhouetteFrame()) << name << " frame " << i;
            record += fmt::format("{} {} {:016x}\n", i, mode ? rawValue(*mode) : "own", hashOf(*baked));
        }
    }
    return record;
}

TEST(ArtSet, EveryShippedFrameBakesAsRecorded) {
    ArtLibrary library(artFolder(), [](const LogRecord&) {});
    // Only the presence of the variable matters; even the value 0 switches to recording. In that
    // run the files are written and not compared.
    const bool record = std::getenv("KESTROVAN_RECORD_ART_HASHES") != nullptr;
    std::set<std::string> checked;
    for (const auto& [name, file] : library.files()) {
        SCOPED_TRACE(name);
        const std::optional<HeroClass> heroClass = enumFromRaw<HeroClass>(spriteOf(name));
        // Sprites that are not a hero class bake with an empty remap.
        const ArtRemap remap = heroClass ? HeroLook::defaultFor(*heroClass).remap(*heroClass, nullptr) : ArtRemap{};
        const std::string actual = bakeRecord(library, name, remap);
        if (heroClass) {
            // The default look is the file's own colours.
            EXPECT_EQ(bakeRecord(library, name, {}), actual);
        }
        const fs::path path = hashFolder() / (name + ".hashes");
        if (record) {
            EXPECT_FALSE(writeFileAtomically(path, actual));
        } else {
            std::string expected;
            EXPECT_FALSE(readFileLimited(path, 1 << 20, expected))
                << "no recorded hashes in " << path << "; record them with KESTROVAN_RECORD_ART_HASHES=1";
            EXPECT_EQ(actual, expected);
        }
        checked.insert(name);
    }
    // No recorded bakes of art that no longer ships.
    if (fs::is_directory(hashFolder())) {
        for (const fs::directory_entry& entry : fs::directory_iterator(hashFolder())) {
            // The stem of "warrior.idle.hashes" is the art name. Recording does not delete
            // anything, so the hash file of removed or renamed art has to be deleted by hand.
            EXPECT_TRUE(checked.contains(entry.path().stem().string())) << entry.path();
        }
    }
}

}  // namespace
}  // namespace kestrovan
