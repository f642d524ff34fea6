/*
 * Checks how a lost boss fight is graded by the health the boss had left, and that fights and
 * losses survive the trip through JSON.
 */
#include "base/JsonCodec.h"
#include "core/BossFight.h"
#include "core/Rules.h"

#include <gtest/gtest.h>

namespace kestrovan {
namespace {

TEST(BossLoss, TierByHealthLeft) {
    const Rules rules;
    // The lower bounds belong to the better tier: 0.5 is still far and 0.15 still close, while 0.1
    // is almost.
    const std::pair<double, BossLossTier> cases[] = {
        {0.6, BossLossTier::far},    {0.5, BossLossTier::far},    {1.0, BossLossTier::far},
        {0.3, BossLossTier::close},  {0.15, BossLossTier::close}, {0.1, BossLossTier::almost},
        {0.0, BossLossTier::almost},
    };
    for (const auto& [healthLeft, tier] : cases) {
        EXPECT_EQ(BossLoss(healthLeft, true).tier(rules), tier) << healthLeft;
    }
}

TEST(BossFight, FreshFightAndItsJson) {
    const BossFight fight(60);
    EXPECT_EQ(fight.secondsLeft, 60);
    EXPECT_TRUE(fight.phasesAnnounced.empty());
    EXPECT_FALSE(fight.enraged);
    EXPECT_TRUE(fight.waveStartPending);
    const Json json = toJson(fight);
    EXPECT_EQ(json, Json::parse(R"({"secondsLeft": 60, "phasesAnnounced": [], "enraged": false,
        "waveStartPending": true})"));
    EXPECT_EQ(readBossFight(json), fight);

    BossFight inked = fight;
    // Zero seconds is a state of its own, different from a fresh fight, whose JSON leaves the
    // member out. The round trip must keep the two apart.
    inked.inkSeconds = 0;
    EXPECT_NE(inked, fight);
    EXPECT_EQ(readBossFight(toJson(inked)), inked);
    // Announced phases are whole numbers, so 75.5 is refused.
    EXPECT_THROW(readBossFight(Json::parse(R"({"secondsLeft": 60, "phasesAnnounced": [75.5], "enraged": false,
        "waveStartPending": true})")),
                 JsonError);

    EXPECT_THROW(readBossLoss(Json::parse(R"({"healthLeft": 0.4})")), JsonError);
    // A missing member is an error, but an unknown one such as "x" is ignored.
    EXPECT_EQ(readBossLoss(Json::parse(R"({"healthLeft": 0.4, "escaped": false, "x": 1})")), BossLoss(0.4, false));
}

}  // namespace
}  // namespace kestrovan
