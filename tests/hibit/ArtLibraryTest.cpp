/*
 * Tests the library that loads art files from a folder, bakes their frames on request, caches the
 * results and draws a silhouette when something is missing. Art describes a small valid file,
 * write puts it into a temporary folder, and an ArtLibrary is then built over that folder; Logged
 * adds a record of its log lines. Files must be in place before the library is constructed. Many
 * checks compare references, where equality means the very same image object, and use the pixel
 * bytes when only the picture matters.
 */
#include "hibit/ArtLibrary.h"
#include "hibit/Ramps.h"
#include "support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace kestrovan {
namespace {

using ::testing::ElementsAre;
using testing::TempFolder;
using testing::writeText;

const Ramp& ramp(const char* name) {
    return Ramps::named().at(name);
}

// An aggregate, so that a test names just the fields it changes; members must be given in the
// order declared here. The default is a 4 by 3 picture anchored at the middle of its bottom edge.
struct Art {
    std::string name = "hero.idle";
    int width = 4;
    int height = 3;
    int frames = 1;
    ArtPoint anchor{2, 3};
    // Lines every frame gets before its rows (rim, remap ...).
    std::string frameLines = "";
    // Every row of every frame; `width` times "R" when empty.
    std::string row = "";

    // Writes the format that ArtFile::parse reads. A given row is used as it stands, so its length
    // has to match the width. The rows follow frameLines directly, which therefore must end with a
    // line break when not empty.
    std::string text() const {
        std::string out = "name " + name + "\nsize " + std::to_string(width) + " " + std::to_string(height) +
                          "\nframes " + std::to_string(frames) + "\ndurations";
        for (int f = 0; f < frames; ++f) {
            out += " 1";
        }
        // The durations written above hold one entry per frame, as the parser demands; a mismatch
        // would have the file refused.
        out += "\nanchor " + std::to_string(anchor.x) + " " + std::to_string(anchor.y) + "\nalpha 1\n";
        for (int f = 0; f < frames; ++f) {
            out += "\nframe " + std::to_string(f) + "\nmode shade\ndx 0\ndy 0\n" + frameLines;
            for (int y = 0; y < height; ++y) {
                out += (row.empty() ? std::string(static_cast<std::size_t>(width), 'R') : row) + "\n";
            }
        }
        return out;
    }
};

// The file name normally follows the name inside the art. Passing another one is how a test
// creates a mismatch or a file that the library should pass over.
void write(const TempFolder& folder, const Art& art, std::string fileName = {}) {
    writeText(folder.path() / (fileName.empty() ? art.name + ".txt" : fileName), art.text());
}

// Takes a map of any value type and keeps its order, so std::map keys come out sorted.
std::vector<std::string> keys(const auto& map) {
    std::vector<std::string> out;
    for (const auto& entry : map) {
        out.push_back(entry.first);
    }
    return out;
}

// A library whose log lines are collected.
struct Logged {
    // Declared before the library so that it is constructed first and destroyed last; the log
    // callback can then append during the whole life of the library.
    std::vector<std::string> lines;
    ArtLibrary library;

    // The callback holds this object's address, so a Logged must stay where it was built and not
    // be copied or moved. Subsystem, category and level are checked on each record here, which
    // leaves the tests to compare the messages alone.
    explicit Logged(const std::optional<std::filesystem::path>& folder)
        : library(folder, [this](const LogRecord& record) {
              EXPECT_EQ(record.subsystem, "Kestrovan");
              EXPECT_EQ(record.category, "art");
              EXPECT_EQ(record.level, LogLevel::error);
              lines.emplace_back(record.message);
          }) {}
};

// Returns a reference into the image, valid only while some frame reference keeps that image
// alive. Copy the result if the frame is to be released.
const std::vector<std::uint8_t>& bytes(const BakedFrameRef& frame) {
    return frame->image->bytes();
}

TEST(ArtLibrary, LoadsOnlyArtFilesWhoseNameMatches) {
    TempFolder folder;
    write(folder, {});                                      // hero.idle
    write(folder, {.name = "hero.idle"}, "hero.walk.txt");  // says another name
    write(folder, {.name = "hero.jump"}, "hero.jump.TXT");  // not "txt"
    write(folder, {.name = "hero.note"}, "hero.note.md");
    std::filesystem::create_directory(folder.path() / "more");
    write(folder, {.name = "hero.run"}, "more/hero.run.txt");  // no recursion
    writeText(folder.path() / "hero.bad.txt", "name hero.bad\nsize 1 1\nX\n");
    // One byte above the limit, so the file is refused for its size and gets the system's text for
    // that error.
    writeText(folder.path() / "hero.huge.txt", std::string(ArtLibrary::maxFileBytes + 1, '#'));
    // The bad bytes stand in a comment line before a valid file, so it is the encoding check and
    // not the parser that refuses it.
    writeText(folder.path() / "hero.odd.txt", "# \xff\xfe\n" + Art{.name = "hero.odd"}.text());

    const ArtLibrary library(folder.path());
    // Files with another extension and those in the subfolder appear neither here nor among the
    // failures: they are ignored, not refused.
    EXPECT_THAT(keys(library.files()), ElementsAre("hero.idle"));
    EXPECT_EQ(library.files().at("hero.idle").animation.width, 4);
    EXPECT_EQ(library.failures(), (std::map<std::string, std::string>{
                                      {"hero.bad", "art file line 3: row outside a frame: \"X\""},
                                      {"hero.huge", std::make_error_code(std::errc::file_too_large).message()},
                                      {"hero.odd", "not UTF-8 text"},
                                      {"hero.walk", "art file line 0: file says name hero.idle"},
                                  }));
}

TEST(ArtLibrary, WithoutAFolderEverySpriteIsTheSilhouette) {
    TempFolder folder;
    // No folder at all and a path that does not exist must lead to the same result.
    for (const auto& directory : {std::optional<std::filesystem::path>{}, std::optional(folder.path() / "absent")}) {
        Logged logged(directory);
        EXPECT_TRUE(logged.library.files().empty());
        EXPECT_EQ(logged.library.failures(), (std::map<std::string, std::string>{{"Art", "art folder missing"}}));
        EXPECT_EQ(logged.library.animation("hero", "idle"), ArtLibrary::silhouette().animation);
        // The one line comes from the animation call; the missing folder itself is reported in
        // failures and not in the log.
        EXPECT_THAT(logged.lines, ElementsAre("art hero.idle: file missing, drawing a silhouette"));
        // A library without art does not pass, even though the silhouette lets it draw.
        EXPECT_FALSE(logged.library.checkAll());
    }
}

TEST(ArtLibrary, TheSilhouetteIsAnUprightEllipse) {
    const ArtFile& silhouette = ArtLibrary::silhouette();
    const ArtAnimation& art = silhouette.animation;
    EXPECT_EQ(silhouette.name, "silhouette.idle");
    EXPECT_EQ(art.width, 12);
    EXPECT_EQ(art.height, 16);
    EXPECT_EQ(art.anchor, (ArtPoint{6, 16}));
    EXPECT_EQ(art.durations, std::vector<std::int64_t>{1});
    ASSERT_EQ(art.frames.size(), 1u);
    const std::vector<std::string>& rows = art.frames[0].rows;
    ASSERT_EQ(rows.size(), 16u);
    // Three rows fix the shape: 4 keys wide at the top, 8 at the third row and the full 12 in the
    // middle. The last row equals the first.
    EXPECT_EQ(rows[0], "....BBBB....");
    EXPECT_EQ(rows[2], "..BBBBBBBB..");
    EXPECT_EQ(rows[7], "BBBBBBBBBBBB");
    EXPECT_EQ(rows[15], rows[0]);
    EXPECT_EQ(art.frames[0].mode, BakeMode::flat);

    const BakedFrameRef& baked = ArtLibrary::silhouetteFrame();
    EXPECT_EQ(baked->width, 12);
    EXPECT_EQ(baked->height, 16);
    EXPECT_EQ(baked->mode, BakeMode::flat);
}

TEST(ArtLibrary, LogsEachMissingThingOnce) {
    TempFolder folder;
    write(folder, {.name = "hero.idle", .frames = 2});
    writeText(folder.path() / "hero.broken.txt", "name hero.broken\n");
    Logged logged(folder.path());
    ArtLibrary& library = logged.library;

    // The silhouette is drawn with the key B, so a remap of B is needed to make the caller's
    // colours visible in it.
    const ArtRemap remap{{'B', ramp("G")}};
    // The next calls repeat this request in several ways. A missing file is logged under its name
    // and a missing frame under name and number, so frame 3 adds one line of its own, while the
    // repeat, the animation call and the white variant add none.
    const BakedFrameRef first = library.frame("ghost", "idle", 0, remap);
    library.frame("ghost", "idle", 0, remap);
    const BakedFrameRef third = library.frame("ghost", "idle", 3, remap);
    library.animation("ghost", "idle");
    library.frame("ghost", "idle", 3, {}, BakeMode::white);  // another key, already logged
    library.frame("hero", "broken", 0);
    library.frame("hero", "idle", 2);
    library.frame("hero", "idle", -1);
    // Frame 1 is the last of two and exists, so it leaves no line in the log.
    library.frame("hero", "idle", 1);
    EXPECT_THAT(logged.lines, ElementsAre("art ghost.idle: file missing, drawing a silhouette",
                                          "art ghost.idle.3: no frame 3, drawing a silhouette",
                                          "art hero.broken: art file line 2: missing header field \"size\", "
                                          "drawing a silhouette",
                                          "art hero.idle.2: no frame 2, drawing a silhouette",
                                          "art hero.idle.-1: no frame -1, drawing a silhouette"));

    // Past the end: the baked silhouette itself. Frame 0 of a missing
    // animation: the silhouette's rows baked as the caller asked.
    EXPECT_EQ(third, ArtLibrary::silhouetteFrame());
    // The caller gave no mode, so the silhouette's own mode, flat, applies together with the
    // caller's remap.
    const auto expected = HiBitBaker::bake(ArtLibrary::silhouette().animation.frames[0].rows, BakeMode::flat, remap);
    ASSERT_TRUE(expected);
    EXPECT_EQ(bytes(first), expected->image->bytes());
    // Guards the comparison above: if the remap had no effect, the plain silhouette would have the
    // same bytes.
    EXPECT_NE(bytes(first), bytes(ArtLibrary::silhouetteFrame()));
}

TEST(ArtLibrary, CachesOneRemapPerSprite) {
    TempFolder folder;
    // The two hero files have different rows on purpose. With equal rows their frames would share
    // one bake, and the eviction of each could not be observed.
    write(folder, {.name = "hero.idle", .frames = 2, .row = "RRKR"});
    write(folder, {.name = "hero.walk", .row = "KRRK"});
    write(folder, {.name = "slime.idle"});
    ArtLibrary library(folder.path());
    const ArtRemap a{{'R', ramp("J")}};
    const ArtRemap b{{'R', ramp("M")}};

    const BakedFrameRef slime = library.frame("slime", "idle", 0, a);
    BakedFrameRef first = library.frame("hero", "idle", 0, a);
    BakedFrameRef walk = library.frame("hero", "walk", 0, a);
    BakedFrameRef white = library.frame("hero", "idle", 0, a, BakeMode::white);
    EXPECT_EQ(library.frame("hero", "idle", 0, a), first);
    EXPECT_EQ(library.frame("hero", "idle", 0, a, BakeMode::white), white);
    EXPECT_NE(white, first);
    // The emissive image is cached with its frame, so asking twice gives the same object.
    const raster::ImageRef glow = library.emissive(*first);
    ASSERT_TRUE(glow);
    EXPECT_EQ(library.emissive(*first), glow);
    // Mode absent and the frame's own mode: the same picture, baked once.
    EXPECT_EQ(library.frame("hero", "idle", 0, a, BakeMode::shade), first);

    // Another remap evicts every animation and mode of the sprite: what
    // nothing else holds is gone, other sprites stay.
    const std::vector<std::uint8_t> firstBytes = bytes(first);
    // Weak references watch the frames without keeping them alive. The test must also drop its own
    // three references, or they could not expire.
    const std::weak_ptr<const BakedFrame> gone[] = {first, walk, white};
    first.reset();
    walk.reset();
    white.reset();
    // The first request with remap b is what makes the library let go of the frames baked with a.
    BakedFrameRef second = library.frame("hero", "idle", 0, b);
    EXPECT_NE(bytes(second), firstBytes);
    for (const auto& frame : gone) {
        EXPECT_TRUE(frame.expired());
    }
    const std::weak_ptr<const BakedFrame> secondGone = second;
    second.reset();
    const BakedFrameRef again = library.frame("hero", "idle", 0, a);
    // Compared by bytes, since the old frame is gone and this one was baked anew.
    EXPECT_EQ(bytes(again), firstBytes);
    EXPECT_TRUE(secondGone.expired());  // a evicted b in turn
    EXPECT_EQ(library.frame("slime", "idle", 0, a), slime);

    // A frame still held elsewhere comes back shared rather than baked anew.
    const BakedFrameRef other = library.frame("hero", "idle", 0, b);
    // Fetching b has just evicted a, but the test still holds that frame, so the same object comes
    // back.
    EXPECT_EQ(library.frame("hero", "idle", 0, a), again);

    // The evicted frame's emissive image went with it.
    const raster::ImageRef remade = library.emissive(*again);
    // The old image is still held here, so a new one cannot land at its address and the two
    // references must differ. Unlike a frame, an emissive image held elsewhere is not picked up
    // again.
    EXPECT_NE(remade, glow);
    EXPECT_EQ(remade->bytes(), glow->bytes());
    // A frame without an emissive image yields null, which callers have to expect.
    EXPECT_EQ(library.emissive(*library.frame("slime", "idle", 0, a)), nullptr);
}

TEST(ArtLibrary, IdenticalFramesShareOneBake) {
    TempFolder folder;
    // These five files have equal sizes, so only the rows, the mode and the remap can keep their
    // frames apart.
    write(folder, {.name = "hero.idle", .frames = 3, .row = "RRKR"});
    write(folder, {.name = "hero.walk", .row = "RRKR"});
    write(folder, {.name = "hero.hurt", .row = "RRRR"});
    write(folder, {.name = "hero.cast", .frameLines = "remap R=GM\n", .row = "RRKR"});
    write(folder, {.name = "slime.idle", .row = "RRKR"});
    ArtLibrary library(folder.path());
    const ArtRemap a{{'R', ramp("J")}};

    const BakedFrameRef idle = library.frame("hero", "idle", 0, a);
    // The same rows, mode and remap: within an animation, across animations and sprites.
    for (const BakedFrameRef& same : {library.frame("hero", "idle", 1, a), library.frame("hero", "idle", 2, a),
                                      library.frame("hero", "walk", 0, a), library.frame("slime", "idle", 0, a)}) {
        EXPECT_EQ(same, idle);
    }
    // Other rows, mode or remap: baked on their own.
    for (const BakedFrameRef& other :
         {library.frame("hero", "hurt", 0, a), library.frame("hero", "idle", 0, a, BakeMode::white),
          library.frame("hero", "cast", 0, a), library.frame("slime", "idle", 0, ArtRemap{{'R', ramp("M")}})}) {
        EXPECT_NE(other, idle);
        // The pictures must differ too, otherwise these would be needless second bakes.
        EXPECT_NE(other->image->bytes(), idle->image->bytes());
    }
}

TEST(ArtLibrary, LaysTheFramesOwnRemapOverTheCallers) {
    TempFolder folder;
    write(folder, {.name = "hero.idle", .frameLines = "remap R=GM\n", .row = "RGRG"});
    ArtLibrary library(folder.path());
    // Both remaps name R and only the caller names G. The frame's entry wins for R, giving GM
    // instead of J, and the caller's M stays in force for G.
    const ArtRemap caller{{'R', ramp("J")}, {'G', ramp("M")}};

    const BakedFrameRef baked = library.frame("hero", "idle", 0, caller);
    const auto expected =
        HiBitBaker::bake({"RGRG", "RGRG", "RGRG"}, BakeMode::shade, ArtRemap{{'R', ramp("GM")}, {'G', ramp("M")}});
    ASSERT_TRUE(expected);
    EXPECT_EQ(bytes(baked), expected->image->bytes());
    // The lookup uses the remap as the caller passed it, so repeating the same call finds the
    // merged result.
    EXPECT_EQ(library.frame("hero", "idle", 0, caller), baked);  // cached under the caller's remap
}

TEST(ArtLibrary, CachesRimMasksOneRemapPerSprite) {
    TempFolder folder;
    write(folder, {});
    ArtLibrary library(folder.path());
    const ArtRemap a{{'R', ramp("J")}};
    const ArtRemap b{{'R', ramp("M")}};
    const RGBA gold = RGBA::hex("#ffd700");

    const raster::ImageRef mask = library.rimMask("hero", "idle", 0, a, RimLight::Side::left, gold);
    ASSERT_TRUE(mask);
    // Compares the pictures, as the mask made here directly by the baker is a separate object.
    EXPECT_EQ(*mask, *HiBitBaker::rimMask(*library.frame("hero", "idle", 0, a), RimLight::Side::left, gold));
    EXPECT_EQ(library.rimMask("hero", "idle", 0, a, RimLight::Side::left, gold), mask);
    // The side belongs to the key: the right mask is another image, cached in its own right.
    const raster::ImageRef right = library.rimMask("hero", "idle", 0, a, RimLight::Side::right, gold);
    EXPECT_NE(right, mask);
    EXPECT_EQ(library.rimMask("hero", "idle", 0, a, RimLight::Side::right, gold), right);

    // As with frames, a request with another remap drops the masks of the first. The old mask is
    // still held by the test, so the reference after it can only differ if the mask was made
    // again.
    library.rimMask("hero", "idle", 0, b, RimLight::Side::left, gold);
    EXPECT_NE(library.rimMask("hero", "idle", 0, a, RimLight::Side::left, gold), mask);
}

TEST(ArtLibrary, BakeAllCountsTheFramesOfTheSprite) {
    TempFolder folder;
    write(folder, {.name = "hero.idle", .frames = 4});
    write(folder, {.name = "hero.walk", .frames = 6});
    // A name that begins with the same letters. The sprite has to match up to the dot; a plain
    // prefix test would count 13 instead of 10.
    write(folder, {.name = "heron.idle", .frames = 3});
    write(folder, {.name = "slime.idle", .frames = 2});
    Logged logged(folder.path());
    const ArtRemap remap{{'R', ramp("J")}};

    const BakedFrameRef cached = logged.library.frame("hero", "walk", 5, remap);
    // The frames counted are 4 + 6, although their rows are identical and share one bake. The
    // second run below gives 10 again with everything already cached, so the result is not a
    // number of new bakes.
    EXPECT_EQ(logged.library.bakeAll("hero", remap), 10);
    EXPECT_EQ(logged.library.frame("hero", "walk", 5, remap), cached);
    EXPECT_EQ(logged.library.bakeAll("hero", remap), 10);
    // An unknown sprite gives 0 and, as the empty log shows, is not reported as missing.
    EXPECT_EQ(logged.library.bakeAll("ghost", remap), 0);
    EXPECT_TRUE(logged.lines.empty());
}

TEST(ArtLibrary, SelfCheck) {
    struct Case {
        const char* what;
        std::vector<Art> files;
        std::map<std::string, std::string> failures;
    };
    // Size and anchor are compared within a sprite only, so the slime may be 7 wide beside a 4
    // wide hero. The file of size 0 by 0 loads without a fault and fails when it is baked, which
    // is why its entry carries a frame number.
    const std::vector<Case> cases = {
        {"sound", {{.name = "hero.idle"}, {.name = "hero.walk", .frames = 3}, {.name = "slime.idle", .width = 7}}, {}},
        {"empty folder", {}, {}},
        {"sizes differ",
         {{.name = "hero.idle", .width = 12, .height = 16}, {.name = "hero.walk", .width = 12, .height = 17}},
         {{"hero", "animations differ in size or anchor"}}},
        {"anchors differ",
         {{.name = "hero.idle"}, {.name = "hero.walk", .anchor = {2, 2}}},
         {{"hero", "animations differ in size or anchor"}}},
        {"nothing to bake", {{.name = "hero.idle", .width = 0, .height = 0}}, {{"hero.idle.0", "bake failed"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        for (const Art& art : c.files) {
            write(folder, art);
        }
        ArtLibrary library(folder.path());
        // An empty folder fails the check without leaving an entry in failures, so the return
        // value has to be looked at and not just the map.
        EXPECT_EQ(library.checkAll(), c.failures.empty() && !c.files.empty());
        EXPECT_EQ(library.failures(), c.failures);
    }
}

TEST(ArtLibrary, ARefusedFileFailsTheSelfCheckWithoutBaking) {
    TempFolder folder;
    write(folder, {.name = "hero.idle", .width = 0, .height = 0});  // would fail to bake
    writeText(folder.path() / "hero.walk.txt", "nonsense");
    ArtLibrary library(folder.path());
    // Copied before the check, so that entries added by it would show as a difference. The empty
    // hero.idle would add one if baking were tried.
    const auto loaded = library.failures();
    EXPECT_FALSE(library.checkAll());
    EXPECT_EQ(library.failures(), loaded);
    EXPECT_THAT(keys(loaded), ElementsAre("hero.walk"));
}

TEST(ArtLibrary, ABakeFailureDrawsTheSilhouette) {
    TempFolder folder;
    write(folder, {.name = "hero.idle", .width = 0, .height = 0});
    Logged logged(folder.path());
    // Asked for twice: both calls return the shared silhouette, and the failure is logged once.
    EXPECT_EQ(logged.library.frame("hero", "idle", 0), ArtLibrary::silhouetteFrame());
    EXPECT_EQ(logged.library.frame("hero", "idle", 0), ArtLibrary::silhouetteFrame());
    EXPECT_THAT(logged.lines, ElementsAre("art hero.idle.0: bake failed, drawing a silhouette"));
}

TEST(ArtLibrary, FindsTheArtFolderUnderTheResourceRoot) {
    TempFolder folder;
    // Sets the variable for the length of this test; it has to outlive both lookups below.
    testing::TempEnvironmentVariable resources("KESTROVAN_RESOURCES", folder.path().string());
    EXPECT_EQ(ArtLibrary::bundledDirectory(), std::nullopt);
    std::filesystem::create_directory(folder.path() / "Art");
    // The folder is looked for on each call, so one created after the first answer is found.
    EXPECT_EQ(ArtLibrary::bundledDirectory(), folder.path() / "Art");
}

TEST(ArtLibraryDeathTest, BelongsToTheThreadThatBuiltIt) {
    // The threadsafe style runs the test in a newly started process rather than a plain fork,
    // which suits a statement that starts a thread of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ArtLibrary library(std::nullopt, [](const LogRecord&) {});
    // The library is built on the test's thread and used from another, which must end the process
    // with this text in its error output. The request would otherwise be harmless, as a missing
    // file just draws the silhouette.
    EXPECT_DEATH(std::thread([&] { library.frame("hero", "idle", 0); }).join(), "other than the one that built it");
}

}  // namespace
}  // namespace kestrovan
