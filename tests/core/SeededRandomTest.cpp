/*
 * Pins the number sequence, the state and the JSON form of SeededRandom, so that a stored state
 * continues with the same draws.
 */
#include "base/JsonCodec.h"
#include "core/SeededRandom.h"

#include <gtest/gtest.h>

namespace kestrovan {
namespace {

TEST(SeededRandom, Mulberry32FromSeedZero) {
    SeededRandom random{0};
    const std::uint32_t expected[] = {1144304738u, 1416247u, 958946056u, 627933444u};
    for (std::uint32_t raw : expected) {
        // A draw is a 32-bit number divided by 2^32, which a double holds exactly, so multiplying
        // back compares without rounding.
        EXPECT_EQ(random.next() * 4294967296.0, static_cast<double>(raw));
    }
    SeededRandom once{0};
    once.next();
    EXPECT_EQ(once.state, 0x6D2B79F5u);
}

TEST(SeededRandom, DrawsStayInRangeAndEqualStatesGiveEqualSequences) {
    SeededRandom a{12345};
    SeededRandom b{12345};
    for (int i = 0; i < 10000; ++i) {
        const double draw = a.next();
        EXPECT_GE(draw, 0.0);
        EXPECT_LT(draw, 1.0);
        EXPECT_EQ(draw, b.next());
        const std::int64_t whole = a.intBelow(7);
        EXPECT_GE(whole, 0);
        EXPECT_LT(whole, 7);
        EXPECT_EQ(whole, b.intBelow(7));
    }
    EXPECT_EQ(a, b);
}

// The result can only be 0, yet a draw is spent, so later draws do not depend on whether the bound
// was 1.
TEST(SeededRandom, IntBelowOneStillAdvances) {
    SeededRandom random{99};
    const auto before = random.state;
    EXPECT_EQ(random.intBelow(1), 0);
    EXPECT_NE(random.state, before);
}

// A chance of 1 succeeds without a draw; a chance of 0 fails but still spends one. Changing this
// would shift later results.
TEST(SeededRandom, RollDrawsOnlyBelowCertainty) {
    SeededRandom random{5};
    EXPECT_TRUE(random.roll(1.0));
    EXPECT_EQ(random.state, 5u);
    EXPECT_FALSE(random.roll(0.0));
    EXPECT_NE(random.state, 5u);
}

TEST(SeededRandom, JsonKeepsTheStateExactly) {
    SeededRandom top{4294967295u};
    EXPECT_EQ(Json(top).dump(), R"({"state":4294967295})");
    EXPECT_EQ(Json::parse(R"({"state":4294967295})").get<SeededRandom>(), top);
    // The state must be a whole number from 0 to 4294967295; one more is refused, not wrapped to
    // 0.
    for (const char* bad : {R"({"state":4294967296})", R"({"state":-1})", R"({"state":1.5})", R"({})",
                            R"({"state":null})", R"({"state":"1"})", "[]"}) {
        EXPECT_THROW(Json::parse(bad).get<SeededRandom>(), JsonError) << bad;
    }
}

}  // namespace
}  // namespace kestrovan
