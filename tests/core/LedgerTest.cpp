/*
 * Exercises two stores of earned seconds. ManaLedger turns daily token totals per agent into
 * balance through update(), and consumeSecond() spends it; RestLedger banks a share of the time
 * away and pays it out one second at a time. The order of calls matters in the mana tests, because
 * update() weighs the new totals and day against those kept from the previous call. Both ledgers
 * are also read from damaged JSON, where numbers out of range are repaired and wrong types throw.
 */
#include "base/JsonCodec.h"
#include "core/ManaLedger.h"
#include "core/RestLedger.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kestrovan {
namespace {

using Shares = std::map<Agent, std::int64_t>;
constexpr auto int64Max = std::numeric_limits<std::int64_t>::max();

// Counts from the epoch of Date's clock; 1797174483 is the moment the JSON test expects as
// 2026-12-13T15:08:03Z.
Date ledgerTime(std::int64_t seconds) {
    return Date{std::chrono::seconds{seconds}};
}

TEST(ManaLedgerTest, DailyTokensFollowTheCurveAndFillTheBalance) {
    const Rules& rules = Rules::standard();
    // manaCap 100 times manaSecondsPerPoint 60.
    EXPECT_EQ(ManaLedger::cap(rules), 6000);

    ManaLedger ledger;
    ledger.update({{Agent::claudeCode, 30000}}, {}, "2026-12-13", rules);
    // The expected numbers agree with 6000 * (1 - e^(-tokens / 30000)) rounded down: 30000 tokens
    // give 3792.7, so 3792.
    EXPECT_EQ(ledger.balance, (Shares{{Agent::claudeCode, 3792}}));
    EXPECT_EQ(ledger.earnedToday, 3792);
    EXPECT_EQ(ledger.outputToday, (Shares{{Agent::claudeCode, 30000}}));
    EXPECT_EQ(ledger.day, "2026-12-13");

    ledger.update({{Agent::claudeCode, 60000}}, {}, "2026-12-13", rules);
    EXPECT_EQ(ledger.earnedToday, 5187);
    // A second update on the same day grants just the rise of the curve, 5187 - 3792 = 1395, not
    // the whole new value.
    EXPECT_EQ(ledger.balance.at(Agent::claudeCode), 3792 + 1395);

    // A total that went down grants nothing and keeps the stored one.
    ledger.update({{Agent::claudeCode, 10}}, {}, "2026-12-13", rules);
    EXPECT_EQ(ledger.outputToday.at(Agent::claudeCode), 60000);
    EXPECT_EQ(ledger.balance.at(Agent::claudeCode), 5187);

    // Rounding down makes one token worth nothing (about 0.2), while 1000 tokens reach 196.7 and
    // earn 196.
    for (const auto& [tokens, curve] : {std::pair{1, 0}, std::pair{1000, 196}}) {
        ManaLedger small;
        small.update({{Agent::codex, tokens}}, {}, "2026-12-13", rules);
        EXPECT_EQ(small.earnedToday, curve);
        EXPECT_EQ(small.total(), curve);
    }
}

TEST(ManaLedgerTest, AFullBalanceStillAdvancesTheDaysCurve) {
    const Rules& rules = Rules::standard();
    ManaLedger ledger;
    ledger.balance = {{Agent::codex, 6000}};
    ledger.update({{Agent::claudeCode, 30000}}, {}, "2026-12-13", rules);
    EXPECT_EQ(ledger.balance, (Shares{{Agent::codex, 6000}}));
    // The curve moves on although the full balance took in nothing.
    EXPECT_EQ(ledger.earnedToday, 3792);

    // Spending makes room, but what the curve reached while full is not granted later.
    for (int i = 0; i < 100; ++i) {
        ledger.consumeSecond(rules);
    }
    // The total is the same as before, so there is no growth to pay for and the balance stays at
    // 6000 - 100.
    ledger.update({{Agent::claudeCode, 30000}}, {}, "2026-12-13", rules);
    EXPECT_EQ(ledger.total(), 5900);
}

TEST(ManaLedgerTest, DaysRollOverForwardAndAdoptEarlierDaysWithoutReset) {
    const Rules& rules = Rules::standard();
    ManaLedger ledger;
    ledger.update({{Agent::claudeCode, 30000}}, {}, "2026-12-13", rules);

    // Going back a day changes the stored date alone; the totals and earnings carry over, so the
    // step back does not restart the curve.
    ledger.update({}, {}, "2026-12-12", rules);
    EXPECT_EQ(ledger.day, "2026-12-12");
    EXPECT_EQ(ledger.earnedToday, 3792);
    EXPECT_EQ(ledger.outputToday.at(Agent::claudeCode), 30000);

    // Counts as a new day although it was seen before, because the comparison is with the adopted
    // 2026-12-12.
    ledger.update({{Agent::claudeCode, 30000}}, {}, "2026-12-13", rules);
    EXPECT_EQ(ledger.day, "2026-12-13");
    // The new day starts from nothing: the same total grows again and earns
    // again, but the balance has room only for 6000 - 3792.
    EXPECT_EQ(ledger.earnedToday, 3792);
    EXPECT_EQ(ledger.total(), 6000);
}

TEST(ManaLedgerTest, ActivityTimesOnlyMoveForward) {
    ManaLedger ledger;
    ledger.update({}, {{Agent::codex, ledgerTime(200)}}, "2026-12-13", Rules::standard());
    // Codex keeps 200 because 100 is older; kimi had no time yet and takes 50.
    ledger.update({}, {{Agent::codex, ledgerTime(100)}, {Agent::kimi, ledgerTime(50)}}, "2026-12-13",
                  Rules::standard());
    EXPECT_EQ(ledger.lastTokensAt,
              (std::map<Agent, Date>{{Agent::codex, ledgerTime(200)}, {Agent::kimi, ledgerTime(50)}}));
}

TEST(ManaLedgerTest, SplitsByLargestRemainder) {
    // Each share is rounded down first, then the units left over go to the largest remainders. 5
    // split 300:100 is 3.75 and 1.25, so 3 and 1, and the spare unit goes to 0.75. Equal
    // remainders favour codex over cursor and kimi. Agents whose share is zero are left out of the
    // result, and weights of zero or below take no part.
    const struct {
        std::int64_t amount;
        Shares weights;
        Shares expected;
    } cases[] = {
        {5, {{Agent::claudeCode, 300}, {Agent::codex, 100}}, {{Agent::claudeCode, 4}, {Agent::codex, 1}}},
        {10,
         {{Agent::kimi, 7}, {Agent::codex, 7}, {Agent::cursor, 7}},
         {{Agent::codex, 4}, {Agent::cursor, 3}, {Agent::kimi, 3}}},
        {1, {{Agent::codex, 1}, {Agent::kimi, 1}}, {{Agent::codex, 1}}},
        {0, {{Agent::codex, 1}}, {}},
        {-3, {{Agent::codex, 1}}, {}},
        {7, {{Agent::codex, 0}, {Agent::kimi, -4}}, {}},
        {7, {{Agent::codex, 0}, {Agent::kimi, 2}}, {{Agent::kimi, 7}}},
        // Weights whose sum overflows are halved until it fits.
        {6000, {{Agent::codex, int64Max}, {Agent::kimi, int64Max}}, {{Agent::codex, 3000}, {Agent::kimi, 3000}}},
        {int64Max, {{Agent::codex, int64Max}}, {{Agent::codex, int64Max}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ManaLedger::split(c.amount, c.weights), c.expected) << c.amount;
    }
}

TEST(ManaLedgerTest, GrowthSharesTheGrant) {
    ManaLedger ledger;
    ledger.update({{Agent::claudeCode, 300}, {Agent::codex, 100}, {Agent::kimi, 0}}, {}, "2026-12-13",
                  Rules::standard());
    // Kimi reported a total of 0, so it has no growth and must not appear in the balance. Using
    // the ledger's own earnedToday keeps this check about the division, not about the curve.
    const auto expected = ManaLedger::split(ledger.earnedToday, {{Agent::claudeCode, 300}, {Agent::codex, 100}});
    EXPECT_EQ(ledger.balance, expected);
    EXPECT_EQ(ledger.total(), ledger.earnedToday);
}

TEST(ManaLedgerTest, SpendingRanksByLatestActivity) {
    Rules rules;
    ManaLedger ledger;
    ledger.balance = {{Agent::claudeCode, 5}, {Agent::codex, 1}, {Agent::cursor, 5}, {Agent::kimi, 5}};
    ledger.lastTokensAt = {{Agent::codex, ledgerTime(200)}, {Agent::kimi, ledgerTime(100)}};
    // Latest activity comes first: codex at 200, then kimi at 100. Claude Code and cursor have no
    // time and tie, and the limit of three leaves cursor out this second.
    EXPECT_EQ(ledger.consumeSecond(rules), (std::vector{Agent::codex, Agent::kimi, Agent::claudeCode}));
    // Each chosen agent pays one. Codex reaches zero and its entry is removed, which frees a place
    // for cursor in the next call.
    EXPECT_EQ(ledger.balance, (Shares{{Agent::claudeCode, 4}, {Agent::cursor, 5}, {Agent::kimi, 4}}));
    EXPECT_EQ(ledger.consumeSecond(rules), (std::vector{Agent::kimi, Agent::claudeCode, Agent::cursor}));

    rules.maxActiveSpirits = 0;
    // A full copy is compared, so a call that picks nobody must leave the times and daily counters
    // alone too, not just the balance.
    const auto before = ledger;
    EXPECT_TRUE(ledger.consumeSecond(rules).empty());
    EXPECT_EQ(ledger, before);
    EXPECT_TRUE(ManaLedger{}.consumeSecond(Rules::standard()).empty());

    // Two agents share a spirit.
    EXPECT_EQ(spirit(Agent::geminiCLI), SpiritID::twinmote);
    EXPECT_EQ(spirit(Agent::antigravity), SpiritID::twinmote);
    EXPECT_EQ(spirit(Agent::openCode), SpiritID::boxwick);
}

TEST(ManaLedgerTest, CountersSaturateInsteadOfOverflowing) {
    Rules rules;
    rules.manaCap = 1e300;
    // 1e300 times 60 does not fit 64 bits, so the cap stops at the maximum.
    EXPECT_EQ(ManaLedger::cap(rules), int64Max);
    ManaLedger ledger;
    // Adding these two totals overflows int64 unless the sum saturates.
    ledger.update({{Agent::claudeCode, int64Max}, {Agent::codex, int64Max}}, {}, "2026-12-13", rules);
    EXPECT_EQ(ledger.total(), ledger.earnedToday);
    // A wrapped sum could turn negative; the equality above would not notice that by itself.
    EXPECT_GT(ledger.total(), 0);
}

TEST(ManaLedgerTest, JsonRoundTripsAndRepairsOnReading) {
    ManaLedger ledger;
    ledger.update({{Agent::claudeCode, 30000}}, {{Agent::claudeCode, ledgerTime(1797174483)}}, "2026-12-13",
                  Rules::standard());
    const Json json = ledger;
    EXPECT_EQ(json["lastTokensAt"]["claudeCode"], "2026-12-13T15:08:03Z");
    EXPECT_EQ(json.get<ManaLedger>(), ledger);
    // A ledger that was never updated has no day, and the member is left out rather than written
    // as null.
    EXPECT_FALSE(Json(ManaLedger{}).contains("day"));
    // Missing members fall back to their defaults, so an empty object is a valid empty ledger.
    EXPECT_EQ(Json::object().get<ManaLedger>(), ManaLedger{});

    const Json damaged = Json::parse(R"({
        "day": "2026-1-5",
        "outputToday": {"codex": 5, "kimi": -1, "cursor": 0, "nobody": 9},
        "earnedToday": 99999,
        "balance": {"codex": 9000, "kimi": 3000, "cursor": 0, "openCode": -2, "nobody": 4},
        "lastTokensAt": {"codex": "2026-12-13T15:08:03Z", "nobody": "2026-12-13T15:08:03Z"}
    })");
    const auto repaired = damaged.get<ManaLedger>();
    // The month and day lack their leading zeros, so the text is not taken as a day.
    EXPECT_EQ(repaired.day, std::nullopt);
    // A zero total is kept here, while a zero balance is dropped below; negative numbers and
    // unknown agents go in both.
    EXPECT_EQ(repaired.outputToday, (Shares{{Agent::codex, 5}, {Agent::cursor, 0}}));
    EXPECT_EQ(repaired.earnedToday, 6000);
    // The valid entries add up to 12000, twice the cap of 6000, so they are scaled down in
    // proportion: 9000 to 4500 and 3000 to 1500.
    EXPECT_EQ(repaired.balance, (Shares{{Agent::codex, 4500}, {Agent::kimi, 1500}}));
    EXPECT_EQ(repaired.lastTokensAt, (std::map<Agent, Date>{{Agent::codex, ledgerTime(1797174483)}}));

    EXPECT_EQ(Json::parse(R"({"earnedToday": -4})").get<ManaLedger>().earnedToday, 0);
    // The plain sum of these two overflows, yet the result still has to land on the cap.
    const auto overflowing =
        Json::parse(R"({"balance": {"codex": 9223372036854775807, "kimi": 9223372036854775807}})").get<ManaLedger>();
    EXPECT_EQ(overflowing.total(), 6000);

    // Wrong types are refused, not repaired. The entry for "nobody" shows that a value is checked
    // even when its agent is unknown and would be dropped.
    for (const char* text :
         {R"({"day": 5})", R"({"earnedToday": "5"})", R"({"balance": {"codex": 1.5}})", R"({"outputToday": []})",
          R"({"lastTokensAt": {"codex": "2026-12-13"}})", R"({"lastTokensAt": {"nobody": 3}})", "[]"}) {
        EXPECT_THROW(Json::parse(text).get<ManaLedger>(), JsonError) << text;
    }
}

TEST(RestLedgerTest, BanksTimeAwayUpToTheCap) {
    const Rules& rules = Rules::standard();
    RestLedger ledger;
    ledger.accrue(3600, rules);
    EXPECT_EQ(ledger.balance, 900);
    ledger.accrue(57600, rules);
    // 57600 * 0.25 = 14400 on top of 900 would be 15300, so the cap cuts it.
    EXPECT_EQ(ledger.balance, 14400);

    // Time away that is zero, negative, infinite or NaN leaves the balance as it was.
    for (const double away : {0.0, -5.0, double(INFINITY), double(NAN)}) {
        RestLedger same(10);
        same.accrue(away, rules);
        EXPECT_EQ(same.balance, 10);
    }

    Rules lower;
    lower.restCapSeconds = 100;
    ledger.accrue(1, lower);
    // A balance above a lowered cap is pulled down at the next accrual.
    EXPECT_EQ(ledger.balance, 100);
}

TEST(RestLedgerTest, StaysFiniteAndWithinTheCapWhateverTheRules) {
    const double odd[] = {NAN, INFINITY, -INFINITY, -1.0, 0.0, 1e308};
    for (const double rate : odd) {
        for (const double cap : odd) {
            Rules rules;
            rules.restRate = rate;
            rules.restCapSeconds = cap;
            RestLedger ledger(50);
            // Huge time away makes the product with a rate of 1e308 overflow to infinity, and the
            // second call starts from whatever the first one left.
            ledger.accrue(1e308, rules);
            ledger.accrue(1e308, rules);
            // With an infinite cap the upper bound below holds for any number, so this check is
            // the one that matters there.
            EXPECT_TRUE(std::isfinite(ledger.balance)) << rate << " " << cap;
            EXPECT_GE(ledger.balance, 0);
            // False for a NaN cap as well, so NaN is expected to act like a negative cap and empty
            // the ledger.
            if (cap >= 0) {
                EXPECT_LE(ledger.balance, cap);
            } else {
                EXPECT_EQ(ledger.balance, 0);
            }
        }
    }
}

TEST(RestLedgerTest, SpendsWholeSecondsAndDropsFractions) {
    RestLedger fraction(0.6);
    // Less than one whole second cannot be spent, and the attempt clears the remainder instead of
    // keeping it for later.
    EXPECT_FALSE(fraction.consumeSecond());
    EXPECT_EQ(fraction.balance, 0);

    RestLedger one(1);
    EXPECT_TRUE(one.consumeSecond());
    EXPECT_EQ(one.balance, 0);
    EXPECT_FALSE(one.consumeSecond());

    // The constructor already turns values that are negative or not finite into 0.
    for (const double start : {-5.0, double(NAN), double(INFINITY)}) {
        EXPECT_EQ(RestLedger(start).balance, 0);
    }
}

TEST(RestLedgerTest, Json) {
    EXPECT_EQ(Json::parse(R"({"balance": -5})").get<RestLedger>().balance, 0);
    EXPECT_EQ(Json::parse(R"({"balance": 120.5})").get<RestLedger>().balance, 120.5);
    EXPECT_EQ(Json(RestLedger(120.5)).get<RestLedger>(), RestLedger(120.5));
    // The balance is required here, unlike the members of ManaLedger.
    EXPECT_THROW(Json::parse(R"({})").get<RestLedger>(), JsonError);
    EXPECT_THROW(Json::parse(R"({"balance": "1"})").get<RestLedger>(), JsonError);
}

}  // namespace
}  // namespace kestrovan
