/*
 * Checks which sky palette documents are accepted, how bad ones are refused, and how palette tints
 * blend. Most cases take the shipped JSON, change one thing and decode the result, so a refusal
 * can be put down to that change. The two layers fail differently: SkyPalette::decode throws, with
 * a message and coding path for broken value rules, while SkyPalettes::read and load return an
 * empty optional. The tint test works on a copy of the bundled palettes with hand-set tints.
 */
#include "sky/SkyPalette.h"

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

// Parses the file afresh on each call, so a test may alter its document without affecting another.
// If the file can't be opened the text stays empty and the parse throws, which fails the calling
// test.
Json shippedDocument() {
    std::ifstream in(resourceRoot() / "Art" / "sky.json");
    std::stringstream text;
    text << in.rdbuf();
    return Json::parse(text.str());
}

// The message of decoding the shipped dawn palette after `change`, or "" when it is accepted.
std::string decodeMessage(const std::function<void(Json&)>& change) {
    // Copies the palette out of the temporary document, which is gone after this statement. Only
    // SkyPaletteError is caught below, so a change that raises another exception fails the test
    // instead of yielding a message.
    Json palette = shippedDocument()["keys"]["dawn"];
    change(palette);
    try {
        SkyPalette::decode(palette, "keys.dawn");
        return "";
    } catch (const SkyPaletteError& error) {
        EXPECT_EQ(error.codingPath, "keys.dawn");
        return error.what();
    }
}

TEST(SkyPalettes, ShippedFileIsAccepted) {
    const auto& palettes = SkyPalettes::bundled();
    ASSERT_TRUE(palettes);
    ASSERT_EQ(palettes->keys.size(), 6u);
    // Compares optionals, so an empty result from read also fails here.
    EXPECT_EQ(palettes, SkyPalettes::read(shippedDocument().dump()));
    for (SkyKey key : allSkyKeys) {
        const SkyPalette& palette = (*palettes)[key];
        // The written form reads back as the same palette.
        EXPECT_EQ(SkyPalette::decode(palette.encode()), palette) << rawValue(key);
    }
}

TEST(SkyPalette, ValuesOutsideTheRulesAreRefusedWithTheirMessage) {
    struct Case {
        const char* what;
        std::function<void(Json&)> change;
        std::string message;
    };
    // Messages are compared in full, including number format: an integer 2 is reported as 2.0. The
    // "no hash" text has seven characters, the same length as a valid "#a0b0c0", so its length
    // alone can't be what refuses it. Hex digits must be lower case, and both ends of 0...1 are
    // allowed.
    const Case cases[] = {
        {"upper case", [](Json& p) { p["ridge"] = "#A0B0C0"; }, "bad color #A0B0C0"},
        {"lower case", [](Json& p) { p["ridge"] = "#a0b0c0"; }, ""},
        {"no hash", [](Json& p) { p["ground"]["low"] = "a0b0c0f"; }, "bad color a0b0c0f"},
        {"short", [](Json& p) { p["tint"]["color"] = "#fff"; }, "bad color #fff"},
        {"five sky colours", [](Json& p) { p["sky"].push_back("#000000"); }, "expected 4 colors"},
        {"two motes", [](Json& p) { p["motes"].erase(0); }, "expected 3 colors"},
        {"three runes", [](Json& p) { p["runes"].push_back("#000000"); }, "expected 2 colors"},
        {"rune alpha 1", [](Json& p) { p["runeAlpha"] = 1; }, ""},
        {"rune alpha 0", [](Json& p) { p["runeAlpha"] = 0; }, ""},
        {"rune alpha 1.5", [](Json& p) { p["runeAlpha"] = 1.5; }, "1.5 not in 0...1"},
        {"star alpha 2", [](Json& p) { p["starAlpha"] = 2; }, "2.0 not in 0...1"},
        {"negative tint", [](Json& p) { p["tint"]["amount"] = -0.25; }, "-0.25 not in 0...1"},
        {"haze alpha", [](Json& p) { p["haze"]["alpha"] = 1.0000001; }, "1.0000001 not in 0...1"},
        {"haze 256",
         [](Json& p) {
             p["haze"]["rgb"] = {256, 0, 0};
         },
         "bad haze rgb"},
        {"haze -1",
         [](Json& p) {
             p["haze"]["rgb"] = {-1, 0, 0};
         },
         "bad haze rgb"},
        {"haze two",
         [](Json& p) {
             p["haze"]["rgb"] = {0, 0};
         },
         "bad haze rgb"},
        {"haze first",
         [](Json& p) {
             // Two faults at once: the haze message must win over the one for the empty sky list,
             // which fixes the order of the checks.
             p["haze"]["rgb"] = {0, 0, 0, 0};
             p["sky"] = Json::array();
         },
         "bad haze rgb"},
        {"checks in order",
         [](Json& p) {
             // Likewise, the tower color has to be checked before the number of runes.
             p["tower"] = "#ZZZZZZ";
             p["runes"] = Json::array();
         },
         "bad color #ZZZZZZ"},
        {"unknown members ignored",
         [](Json& p) {
             p["comment"] = 1;
             p["haze"]["note"] = "x";
         },
         ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decodeMessage(c.change), c.message) << c.what;
    }
}

TEST(SkyPalette, MissingMembersAndWrongTypesFailToDecode) {
    const std::function<void(Json&)> changes[] = {
        [](Json& p) { p.erase("edge"); },
        [](Json& p) { p["ground"].erase("stone"); },
        [](Json& p) { p["runeAlpha"] = "1"; },
        [](Json& p) { p["sky"][0] = 0; },
        [](Json& p) {
            // 0.5 lies within 0...255, so this fails for being fractional: the haze parts must be
            // integers.
            p["haze"]["rgb"] = {0.5, 0, 0};
        },
        [](Json& p) { p["tint"] = "#ffffff"; },
    };
    for (const auto& change : changes) {
        Json palette = shippedDocument()["keys"]["noon"];
        change(palette);
        // Accepts any exception type, since these cases fix only that decoding fails, not the
        // message or the class thrown.
        EXPECT_ANY_THROW(SkyPalette::decode(palette)) << palette.dump();
    }
}

TEST(SkyPalettes, FileLevelRules) {
    struct Case {
        const char* what;
        std::function<void(Json&)> change;
        bool accepted;
    };
    // Numbers are compared by value, so 1.0 passes as version 1 and as the last stop. Extra
    // members are ignored at the top level but refused under "keys": the seventh entry is a copy
    // of a valid palette, so its name is the only thing wrong. One bad palette refuses the whole
    // file.
    const Case cases[] = {
        {"stops with 1.0",
         [](Json& d) {
             d["skyStops"] = {0, 0.38, 0.68, 1.0};
         },
         true},
        {"version 1.0", [](Json& d) { d["version"] = 1.0; }, true},
        {"comment", [](Json& d) { d["comment"] = "ignored"; }, true},
        {"other stops",
         [](Json& d) {
             d["skyStops"] = {0, 0.4, 0.7, 1};
         },
         false},
        {"five stops",
         [](Json& d) {
             d["skyStops"] = {0, 0.38, 0.5, 0.68, 1};
         },
         false},
        {"no noon", [](Json& d) { d["keys"].erase("noon"); }, false},
        {"seventh key", [](Json& d) { d["keys"]["midnight"] = d["keys"]["night"]; }, false},
        {"version 2", [](Json& d) { d["version"] = 2; }, false},
        {"version text", [](Json& d) { d["version"] = "1"; }, false},
        {"no version", [](Json& d) { d.erase("version"); }, false},
        {"a bad palette", [](Json& d) { d["keys"]["dusk"]["motes"] = {"#ffffff"}; }, false},
        {"upper case", [](Json& d) { d["keys"]["night"]["sky"][2] = "#A0B0C0"; }, false},
    };
    for (const Case& c : cases) {
        Json document = shippedDocument();
        c.change(document);
        EXPECT_EQ(SkyPalettes::read(document.dump()).has_value(), c.accepted) << c.what;
    }
    // Cut-off JSON must give an empty result, not an exception, and so must valid JSON whose top
    // level is an array.
    EXPECT_FALSE(SkyPalettes::read("{\"version\": 1,"));
    EXPECT_FALSE(SkyPalettes::read("[]"));
}

TEST(SkyPalettes, LoadRefusesMissingAndOversizedFiles) {
    testing::TempFolder folder;
    EXPECT_FALSE(SkyPalettes::load(folder.path() / "sky.json"));
    Json document = shippedDocument();
    // The padding alone reaches the limit, so the rest of the document pushes the file past it.
    // Unknown top-level members are ignored, which leaves size as the reason for the refusal.
    document["padding"] = std::string(SkyPalettes::maxFileBytes, 'x');
    const auto path = folder.path() / "big.json";
    // The temporary stream closes at the end of this statement, so the content is on disk before
    // load reads it.
    std::ofstream(path) << document.dump();
    EXPECT_FALSE(SkyPalettes::load(path));
}

TEST(SkyPalette, NightPaletteHasEveryListAtItsCount) {
    const SkyPalette& night = SkyPalette::night();
    EXPECT_EQ(night.sky.size(), 4u);
    EXPECT_EQ(night.runes.size(), 2u);
    EXPECT_EQ(night.motes.size(), 3u);
    EXPECT_EQ(night.ground.top.size(), 2u);
    EXPECT_EQ(night.ground.mid.size(), 2u);
    EXPECT_EQ(night.ground.grass.size(), 2u);
    EXPECT_EQ(night.haze.rgb, RGBA(40, 24, 70, 255));
    // It is a palette the reader would accept.
    EXPECT_EQ(SkyPalette::decode(night.encode()), night);
}

TEST(SkyTint, BlendsTheLiveKeysTints) {
    SkyPalettes palettes = *SkyPalettes::bundled();
    // A tint's factor per channel is 1 - amount * (1 - channel / 255). Amount 1 gives the color
    // itself, here 122/255, 148/255 and 1; amount 0 gives 1 whatever the color, which is why noon
    // leaves the blend white.
    palettes.keys[SkyKey::night].tint = {RGBA::hex("#7a94ff"), 1};
    palettes.keys[SkyKey::noon].tint = {RGBA::hex("#7a94ff"), 0};
    palettes.keys[SkyKey::dusk].tint = {RGBA::hex("#ff0000"), 0.5};

    EXPECT_EQ(SkyTint::blend(SkyWeights{{0, 0, 0, 0, 0, 1}}, palettes), (SkyTint{1, 1, 1}));
    const SkyTint night = SkyTint::blend(SkyWeights{{1, 0, 0, 0, 0, 0}}, palettes);
    EXPECT_DOUBLE_EQ(night.r, 122 / 255.0);
    EXPECT_DOUBLE_EQ(night.g, 148 / 255.0);
    EXPECT_DOUBLE_EQ(night.b, 1);
    // Dusk's factors are 1, 0.5, 0.5.
    const SkyTint mixed = SkyTint::blend(SkyWeights{{0.25, 0, 0.75, 0, 0, 0}}, palettes);
    // Weighted sums of night and dusk: red is 0.25 * 122/255 + 0.75 * 1, green adds 0.75 * 0.5 =
    // 0.375, and blue is 0.25 + 0.375 = 0.625.
    EXPECT_DOUBLE_EQ(mixed.r, 0.25 * 122 / 255.0 + 0.75);
    EXPECT_DOUBLE_EQ(mixed.g, 0.25 * 148 / 255.0 + 0.375);
    EXPECT_DOUBLE_EQ(mixed.b, 0.25 + 0.375);
    // Not divided by the total weight.
    EXPECT_EQ(SkyTint::blend(SkyWeights{{0, 0, 0, 0, 0, 0.5}}, palettes), (SkyTint{0.5, 0.5, 0.5}));
}

}  // namespace
}  // namespace kestrovan
