/*
 * Checks how the land palettes are read from JSON, looked up by land and sky key, and blended
 * between keys. Reading takes the document's text and the sky palettes and gives either a complete
 * set or nothing, so a single wrong member refuses the whole file. Loading wraps reading with the
 * file access, the size limit and one log line on failure. Outdoor lands have six palettes, one
 * per sky key; the dungeon has one fixed palette; the ruins have no entry and take the sky's
 * palettes as they are. The refusal tests start from the shipped document and change one thing in
 * it.
 */
#include "backdrop/LandPalettes.h"

#include "base/Resources.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <sstream>

namespace kestrovan {
namespace {

using Json = nlohmann::json;

// Parses the file anew on every call, so a test may change the document it gets without affecting
// the others.
Json shippedDocument() {
    std::ifstream in(resourceRoot() / "Art" / "backdrops.json");
    std::stringstream text;
    text << in.rdbuf();
    return Json::parse(text.str());
}

const SkyPalettes& sky() {
    return *SkyPalettes::bundled();
}

const LandPalettes& shippedPalettes() {
    return *LandPalettes::bundled();
}

TEST(LandPalettes, ShippedFileIsAccepted) {
    ASSERT_TRUE(SkyPalettes::bundled());
    ASSERT_TRUE(LandPalettes::bundled());
    // The text is dumped again before reading, so its layout differs from the file's; the result
    // must depend on the content alone.
    EXPECT_EQ(shippedPalettes(), LandPalettes::read(shippedDocument().dump(), sky()));
    for (Land land : {Land::forest, Land::mountain, Land::beach}) {
        ASSERT_EQ(shippedPalettes().keys.at(land).size(), 6u);
        for (SkyKey key : allSkyKeys) {
            const LandPalette palette = shippedPalettes().palette(land, key);
            // An outdoor land keeps the sky's own colours, runes, motes and tint.
            EXPECT_EQ(palette.base.sky, sky()[key].sky);
            EXPECT_EQ(palette.base.runes, sky()[key].runes);
            EXPECT_EQ(palette.base.motes, sky()[key].motes);
            EXPECT_EQ(palette.base.tint, sky()[key].tint);
            // The declared table is the contract for the slots: it names the land, the slot and
            // the number of colours the slot must hold.
            for (const auto& declared : LandPalettes::declared) {
                if (declared.land == land) {
                    EXPECT_EQ(palette.colors(declared.slot).size(), declared.colors) << declared.slot;
                }
            }
        }
    }
    EXPECT_EQ(shippedPalettes().fixed.at(Land::dungeon).colors("bricks").size(), 3u);
}

TEST(LandPalettes, PaletteOfALandAndKey) {
    // The ruins get the sky's palette for the key and an empty set of slots.
    EXPECT_EQ(shippedPalettes().palette(Land::ruins, SkyKey::dawn), (LandPalette{sky()[SkyKey::dawn], {}}));
    for (SkyKey key : allSkyKeys) {
        // The key makes no difference in the dungeon, which has one palette for the whole day.
        EXPECT_EQ(shippedPalettes().palette(Land::dungeon, key), shippedPalettes().fixed.at(Land::dungeon));
    }
    EXPECT_EQ(shippedPalettes().palette(Land::beach, SkyKey::noon),
              shippedPalettes().keys.at(Land::beach).at(SkyKey::noon));
    const LandPalette beach = shippedPalettes().palette(Land::beach, SkyKey::night);
    // The lamp is a slot without colours: asking for them gives an empty list, not a failure as
    // for an undeclared slot.
    EXPECT_TRUE(beach.colors("lamp").empty());
    EXPECT_EQ(beach.alpha("lamp"), 1.0);
    EXPECT_EQ(beach.alpha("sea"), 1.0);
}

TEST(LandPalettes, AnyDeviationRefusesTheWholeFile) {
    // Both helpers return a reference into the document passed in, so writing through it edits
    // that document. The explicit Json& return type matters: without it the lambda would return a
    // copy and the change would be lost.
    const auto forestNight = [](Json& d) -> Json& { return d["lands"]["forest"]["keys"]["night"]; };
    const auto fixed = [](Json& d) -> Json& { return d["lands"]["dungeon"]["fixed"]; };
    struct Case {
        const char* what;
        std::function<void(Json&)> change;
    };
    // The cases cover members that are missing, unknown or of the wrong type, colours in upper
    // case or of the wrong number, and alphas out of range, missing where needed or present where
    // not allowed.
    const Case cases[] = {
        {"ruins entry", [](Json& d) { d["lands"]["ruins"] = d["lands"]["forest"]; }},
        {"no beach", [](Json& d) { d["lands"].erase("beach"); }},
        {"comment", [](Json& d) { d["comment"] = "not here"; }},
        {"version 2", [](Json& d) { d["version"] = 2; }},
        {"version text", [](Json& d) { d["version"] = "1"; }},
        {"no noon", [](Json& d) { d["lands"]["mountain"]["keys"].erase("noon"); }},
        {"second member beside keys", [](Json& d) { d["lands"]["mountain"]["fixed"] = Json::object(); }},
        {"flies without alpha", [&](Json& d) { forestNight(d)["extra"]["flies"].erase("alpha"); }},
        {"cap with alpha", [&](Json& d) { forestNight(d)["extra"]["cap"]["alpha"] = 0.5; }},
        {"missing slot", [&](Json& d) { forestNight(d)["extra"].erase("canopyLit"); }},
        {"foreign slot",
         [&](Json& d) {
             // The JSON library turns a braced list of pairs that start with a string into an
             // object, so this is an object with one member, colors, holding an array of two
             // strings.
             forestNight(d)["extra"]["snow"] = {{"colors", {"#ffffff", "#ffffff"}}};
         }},
        {"lamp with a colour",
         [](Json& d) { d["lands"]["beach"]["keys"]["dusk"]["extra"]["lamp"]["colors"] = {"#ffb050"}; }},
        {"sea of two", [](Json& d) { d["lands"]["beach"]["keys"]["noon"]["extra"]["sea"]["colors"].erase(0); }},
        {"slot upper case", [&](Json& d) { forestNight(d)["extra"]["cap"]["colors"][0] = "#D04A3A"; }},
        {"slot alpha 1.2", [&](Json& d) { forestNight(d)["extra"]["flies"]["alpha"] = 1.2; }},
        {"slot alpha text", [&](Json& d) { forestNight(d)["extra"]["flies"]["alpha"] = "1"; }},
        {"ridge upper case", [&](Json& d) { forestNight(d)["ridge"] = "#ABCDEF"; }},
        {"haze without alpha", [&](Json& d) { forestNight(d)["haze"].erase("alpha"); }},
        {"bad haze",
         [&](Json& d) {
             forestNight(d)["haze"]["rgb"] = {1, 2};
         }},
        {"ground of three tops", [&](Json& d) { forestNight(d)["ground"]["top"].push_back("#000000"); }},
        {"outdoor tint",
         [&](Json& d) {
             // By the same brace rule this is an object with the members color and amount. Even an
             // amount of 0 is refused, since an outdoor land takes its tint from the sky.
             forestNight(d)["tint"] = {{"color", "#ffffff"}, {"amount", 0}};
         }},
        {"outdoor without extra", [&](Json& d) { forestNight(d).erase("extra"); }},
        {"fixed without tint", [&](Json& d) { fixed(d).erase("tint"); }},
        {"fixed twelfth member", [&](Json& d) { fixed(d)["comment"] = "x"; }},
        {"fixed five sky colours", [&](Json& d) { fixed(d)["sky"].push_back("#000000"); }},
        {"fixed rune alpha", [&](Json& d) { fixed(d)["runeAlpha"] = -0.1; }},
        {"bricks with alpha", [&](Json& d) { fixed(d)["extra"]["bricks"]["alpha"] = 1; }},
        {"lands not an object", [](Json& d) { d["lands"] = Json::array(); }},
    };
    for (const Case& c : cases) {
        // Starts from an untouched copy for each case, so that a refusal can be put down to that
        // case's one change.
        Json document = shippedDocument();
        c.change(document);
        EXPECT_FALSE(LandPalettes::read(document.dump(), sky())) << c.what;
    }
    Json document = shippedDocument();
    // The version is compared as a number: 1.0 is accepted like 1, whereas the text "1" and the
    // number 2 are refused above.
    document["version"] = 1.0;
    EXPECT_TRUE(LandPalettes::read(document.dump(), sky()));
    // Text that is not JSON gives an empty result, just as a wrong document does; no exception
    // reaches the caller.
    EXPECT_FALSE(LandPalettes::read("{", sky()));
}

TEST(LandPalettes, LoadLogsOnceWhenRefusedOrMissing) {
    testing::TempFolder folder;
    const auto valid = folder.path() / "backdrops.json";
    std::ofstream(valid) << shippedDocument().dump();
    const auto big = folder.path() / "big.json";
    // One byte more than the largest size accepted.
    std::ofstream(big) << std::string(LandPalettes::maxFileBytes + 1, ' ');

    std::vector<std::string> lines;
    // Stores its own string for each line, since the view passed in need not outlive the call.
    const auto log = [&](std::string_view line) { lines.emplace_back(line); };
    EXPECT_TRUE(LandPalettes::load(sky(), valid, log));
    // A successful load must stay silent, so any line in the log means a fallback.
    EXPECT_TRUE(lines.empty());

    const std::string line = "backdrops.json missing or refused: every land falls back to the ruins";
    // Four failures follow: no sky palettes, no path, a path without a file, and a file over the
    // limit. They share one message, and four lines in total show that none of them logs twice.
    EXPECT_FALSE(LandPalettes::load(std::nullopt, valid, log));
    EXPECT_FALSE(LandPalettes::load(sky(), std::nullopt, log));
    EXPECT_FALSE(LandPalettes::load(sky(), folder.path() / "absent.json", log));
    EXPECT_FALSE(LandPalettes::load(sky(), big, log));
    EXPECT_EQ(lines, std::vector<std::string>(4, line));
}

TEST(LandPalettes, MixRoundsHalvesAwayFromZeroAndClamps) {
    struct Case {
        std::vector<std::pair<RGBA, double>> colors;
        RGBA expected;
    };
    // In the first case 10 and 11 at half weight give 10.5 and round to 11, and 255 at half gives
    // 127.5 and rounds to 128. The second shows that the input alphas 0 and 7 are ignored and the
    // result is opaque. In the third the weights add up to 1.4, so 357 is clamped to 255. An empty
    // list gives opaque black.
    const Case cases[] = {
        {{{RGBA(10, 0, 0, 255), 0.5}, {RGBA(11, 1, 255, 255), 0.5}}, RGBA(11, 1, 128, 255)},
        {{{RGBA(0, 0, 0, 0), 0.25}, {RGBA(100, 200, 40, 7), 0.75}}, RGBA(75, 150, 30, 255)},
        {{{RGBA(255, 255, 0, 255), 0.7}, {RGBA(255, 255, 0, 255), 0.7}}, RGBA(255, 255, 0, 255)},
        {{{RGBA(1, 2, 3, 255), 1}}, RGBA(1, 2, 3, 255)},
        {{}, RGBA(0, 0, 0, 255)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LandPalettes::mix(c.colors), c.expected);
    }
}

TEST(LandPalettes, BlendMixesTheLivePalettes) {
    // A copy, because the test overwrites entries and the bundled palettes are shared with the
    // other tests.
    LandPalettes palettes = shippedPalettes();
    // These are references into the copied set, so later writes through dawn and morning change
    // what the next blend reads.
    LandPalette& dawn = palettes.keys[Land::forest][SkyKey::dawn];
    LandPalette& morning = palettes.keys[Land::forest][SkyKey::morning];
    dawn.base.ridge = RGBA(10, 0, 200, 255);
    morning.base.ridge = RGBA(11, 1, 100, 255);
    dawn.base.runeAlpha = 0.4;
    morning.base.runeAlpha = 0.8;
    dawn.extra["flies"] = {{RGBA(0, 0, 0, 255)}, 0.4};
    morning.extra["flies"] = {{RGBA(100, 100, 100, 255)}, 0.8};
    dawn.extra["cap"] = {{RGBA(20, 20, 20, 255)}, std::nullopt};
    morning.extra["cap"] = {{RGBA(40, 40, 40, 255)}, 0.5};

    // Weights are given in the order of the sky keys: index 1 is dawn and index 3 is morning. At
    // one half each the red values 10 and 11 give 10.5, rounded to 11.
    const LandPalette even = palettes.blend(Land::forest, SkyWeights{{0, 0.5, 0, 0.5, 0, 0}});
    EXPECT_EQ(even.base.ridge, RGBA(11, 1, 150, 255));

    // A quarter of dawn and three quarters of morning: 0.25 x 0.4 + 0.75 x 0.8 = 0.7 for the
    // alphas, and 0.25 x 20 + 0.75 x 40 = 35 for the cap's colour.
    const LandPalette quarter = palettes.blend(Land::forest, SkyWeights{{0, 0.25, 0, 0.75, 0, 0}});
    EXPECT_DOUBLE_EQ(quarter.base.runeAlpha, 0.7);
    EXPECT_DOUBLE_EQ(quarter.alpha("flies"), 0.7);
    EXPECT_EQ(quarter.color("flies", 0), RGBA(75, 75, 75, 255));
    // The first palette's slot has no alpha, so neither has the blend.
    EXPECT_EQ(quarter.extra.at("cap").alpha, std::nullopt);
    EXPECT_EQ(quarter.color("cap", 0), RGBA(35, 35, 35, 255));
    EXPECT_EQ(quarter.extra.size(), dawn.extra.size());

    // Numbers are summed, not clamped.
    dawn.base.starAlpha = 1;
    morning.base.starAlpha = 1;
    // Two weights of 0.6 on alphas of 1 give 1.2. Colours are clamped to a byte when mixed, but a
    // plain number can leave the range 0 to 1 if the weights do not add up to 1.
    EXPECT_DOUBLE_EQ(palettes.blend(Land::forest, SkyWeights{{0, 0.6, 0, 0.6, 0, 0}}).base.starAlpha, 1.2);
}

TEST(LandPalettes, BlendShortcuts) {
    const LandPalette& dungeon = shippedPalettes().fixed.at(Land::dungeon);
    for (const SkyWeights& weights : {SkyWeights::at(-20, 0), SkyWeights::at(29, 0), SkyWeights::at(6, -90)}) {
        // Whatever the weights, the dungeon gives its fixed palette unchanged.
        EXPECT_EQ(shippedPalettes().blend(Land::dungeon, weights), dungeon);
    }
    // These weights rest on noon alone, so the blend must equal the stored palette exactly, slots
    // and optional alphas included.
    EXPECT_EQ(shippedPalettes().blend(Land::beach, SkyWeights::at(40, 0)),
              shippedPalettes().palette(Land::beach, SkyKey::noon));
    EXPECT_EQ(shippedPalettes().blend(Land::ruins, SkyWeights::at(0, -60)),
              shippedPalettes().palette(Land::ruins, SkyKey::dawn));
    // With no weight at all there is nothing to mix, and the night palette is the answer.
    EXPECT_EQ(shippedPalettes().blend(Land::mountain, SkyWeights{{0, 0, 0, 0, 0, 0}}),
              shippedPalettes().palette(Land::mountain, SkyKey::night));
    // A ruins blend has the sky's colours and no slots.
    const LandPalette ruins = shippedPalettes().blend(Land::ruins, SkyWeights::at(29, 0));
    EXPECT_TRUE(ruins.extra.empty());
    EXPECT_EQ(ruins.base.sky.size(), 4u);
}

TEST(LandPaletteDeathTest, AskingForAnUndeclaredSlotStops) {
    const LandPalette forest = shippedPalettes().palette(Land::forest, SkyKey::noon);
    // A wrong slot name is a programming error that ends the process. The expected text is matched
    // against the error output of the child process in which the statement runs.
    EXPECT_DEATH(forest.colors("sea"), "no slot sea");
    // The slot exists here but the index is past its colours, which stops with the same message as
    // a missing slot.
    EXPECT_DEATH(forest.color("cap", 1), "no slot cap");
}

}  // namespace
}  // namespace kestrovan
