/*
 * Pins down colour parsing, rounding to bytes and the fixed colour tables in Ramps. The table
 * tests compare sizes, keys and chosen shades with literals, so an intended change to a table has
 * to be made here too. Other tests guard what the tables promise together: a character belongs to
 * one kind of table only, and threads that ask at the same time get the same object.
 */
#include "hibit/Ramps.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kestrovan {
namespace {

// Both cases of hex digit are accepted and alpha is always 255: "#120a1c" gives 0x12 = 18, 0x0a =
// 10 and 0x1c = 28. The texts with a plus sign or a blank have the right length, and catch a
// parser built on a number reader that would let those through.
TEST(RGBA, ParsesOnlyHashAndSixHexDigits) {
    struct Case {
        std::string text;
        std::optional<RGBA> colour;
    };
    const Case cases[] = {
        {"#FFFFFF", RGBA(255, 255, 255, 255)},
        {"#ffffff", RGBA(255, 255, 255, 255)},
        {"#120a1c", RGBA(18, 10, 28, 255)},
        {"#0A0b0C", RGBA(10, 11, 12, 255)},
        {"120a1c", std::nullopt},
        {"#120a1", std::nullopt},
        {"#120a1c0", std::nullopt},
        {"#12ga1c", std::nullopt},
        {"#+12a1c", std::nullopt},
        {"# 12a1c", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RGBA::parse(c.text), c.colour) << c.text;
    }
}

TEST(RGBADeathTest, BadLiteralStopsWithItsText) {
    EXPECT_DEATH(RGBA::hex("#12345"), "bad color #12345");
    // An empty pattern matches any output, so here only the death itself is checked. A ramp of one
    // colour must stop the program, and so must index 6, one past the last shade read in
    // ShadesMatchTheirLiterals.
    EXPECT_DEATH((void)Ramp({"#000000"}), "");
    EXPECT_DEATH((void)Ramps::materials().at('R')[6], "");
}

TEST(RGBA, RoundsHalvesAwayFromZeroAndClamps) {
    // 56.5 tells the rounding rules apart, as rounding halves to even would give 56.
    EXPECT_EQ(roundToByte(56.5), 57);
    EXPECT_EQ(roundToByte(91.49), 91);
    EXPECT_EQ(roundToByte(-3), 0);
    EXPECT_EQ(roundToByte(300), 255);
    EXPECT_EQ(unitToByte(0.5), 128);  // 127.5 rounds up
    EXPECT_EQ(unitToByte(1.2), 255);
}

TEST(Ramps, TablesHaveTheirEntries) {
    EXPECT_EQ(Ramps::named().size(), 47u);
    EXPECT_EQ(Ramps::flat().size(), 14u);
    EXPECT_EQ(Ramps::flatGlow().size(), 11u);
    EXPECT_EQ(Ramps::flatOutline().size(), 14u);
    EXPECT_EQ(Ramps::fx().size(), 16u);
    EXPECT_EQ(Ramps::fxGlow().size(), 14u);
    EXPECT_EQ(Ramps::knownKeys().size(), 67u);

    std::string letters;
    for (const auto& entry : Ramps::materials()) {
        letters += entry.first;
    }
    EXPECT_EQ(letters, "ABCDGJLMNORSTUVWYZ");
    EXPECT_TRUE(Ramps::named().contains("RH"));

    const std::set<char>& keys = Ramps::knownKeys();
    for (const char c : std::string("rs.h~:$&")) {
        EXPECT_TRUE(keys.contains(c)) << c;
    }
    for (const char c : std::string("H ?e")) {
        // Of these four only 'e' may be known; the other three must be absent.
        EXPECT_EQ(keys.contains(c), c == 'e') << c;
    }
    EXPECT_FALSE(Ramps::fxGlow().contains('~'));
    EXPECT_FALSE(Ramps::flatGlow().contains('*'));
    EXPECT_EQ(Ramps::defaultOutline(), RGBA(18, 10, 28, 255));
}

TEST(Ramps, ShadesMatchTheirLiterals) {
    const Ramp& r = Ramps::materials().at('R');
    EXPECT_EQ(r[2], RGBA::hex("#ee4677"));
    EXPECT_EQ(r[5], RGBA::hex("#451038"));
    EXPECT_EQ(Ramps::named().at("LC")[0], RGBA(0xdf, 0xfd, 0xf5, 255));
    // These two equalities are intended: two letters share one ramp, and one ramp repeats its
    // first shade.
    EXPECT_EQ(Ramps::materials().at('U'), Ramps::materials().at('D'));
    EXPECT_EQ(Ramps::named().at("ZL")[0], Ramps::named().at("ZL")[1]);
    EXPECT_EQ(Ramps::flat().at('h'), RGBA(0xf2, 0x5a, 0x2a, 255));
    EXPECT_EQ(Ramps::fxGlow().at('&'), RGBA(0x7e, 0x9a, 0x24, 255));
    EXPECT_EQ(Ramps::flatOutline().at('*'), RGBA::hex("#2a2b4a"));
}

TEST(Ramps, NoCharacterIsInTwoClasses) {
    for (const auto& [key, colour] : Ramps::fx()) {
        EXPECT_FALSE(Ramps::flat().contains(key)) << key;
    }
    for (const auto& [letter, ramp] : Ramps::materials()) {
        // A material letter claims both of its cases, so 'R' also keeps 'r' out of the other
        // tables.
        const char lower = static_cast<char>(letter - 'A' + 'a');
        for (const char c : {letter, lower}) {
            EXPECT_FALSE(Ramps::flat().contains(c)) << c;
            EXPECT_FALSE(Ramps::fx().contains(c)) << c;
        }
    }
}

TEST(Ramps, FirstUseFromManyThreadsSeesOneTable) {
    std::vector<const void*> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        // Each thread writes its own element of a vector sized beforehand, so no lock is needed,
        // and the joins come before the reading.
        threads.emplace_back([&seen, i] { seen[i] = &Ramps::knownKeys(); });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    for (const void* p : seen) {
        EXPECT_EQ(p, seen[0]);
    }
}

}  // namespace
}  // namespace kestrovan
