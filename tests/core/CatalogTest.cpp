/*
 * Pins down the numbers and shapes of the upgrade, evolution and rune effects, and the string form
 * of the choices offered to a player. An effect is a trigger, a chance and an action, and the
 * tests compare whole lists of them, so the order of effects matters as well as their values.
 * Upgrades are checked first by owner, tag and samples, then in full against a second table
 * written out here. Evolutions are then checked against the top level of the upgrades in their
 * recipe. Several tables are matched to the enumerations by position, so reordering an enumeration
 * breaks them.
 */
#include "base/JsonCodec.h"
#include "core/Catalog.h"
#include "core/Choice.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace kestrovan {
namespace {

using Effects = std::vector<Effect>;

// Wraps an action that is always in force: the passive trigger with a chance of 1.
Effect passive(Action a) {
    return Effect(trigger::Passive{}, 1.0, std::move(a));
}

// Works only for effects whose action is a Stat; std::get throws for any other, which fails the
// test.
double statValue(const Effect& effect) {
    return std::get<action::Stat>(effect.action).value;
}

TEST(Catalog, OwnersAndTagsFollowTheTable) {
    // The first twelve upgrades are shared, then three each for the five classes.
    const auto upgrades = allCases<UpgradeID>();
    for (std::size_t i = 0; i < upgrades.size(); ++i) {
        // From index 12 on, each run of three belongs to the next class: 12 to 14 give class 0,
        // and the last upgrade, 26, gives (26 - 12) / 3 = 4. This relies on the classes being
        // declared in the same order as their upgrades.
        const std::optional<HeroClass> expected =
            i < 12 ? std::nullopt : std::optional(static_cast<HeroClass>((i - 12) / 3));
        EXPECT_EQ(Catalog::owner(upgrades[i]), expected) << rawValue(upgrades[i]);
    }
    EXPECT_EQ(Catalog::owner(UpgradeID::firewall), std::nullopt);
    EXPECT_EQ(Catalog::owner(UpgradeID::cleave), HeroClass::warrior);
    EXPECT_EQ(Catalog::owner(UpgradeID::lullaby), HeroClass::bard);

    using enum UpgradeTag;
    // One tag per upgrade in declaration order, 27 in all: twelve shared ones and five classes
    // with three each. A new upgrade needs its tag at the same position.
    const std::vector<UpgradeTag> tags{
        attack, defense, attack,  attack, economy, economy, economy, attack,  defense,
        attack, defense, defense, attack, defense, defense, attack,  defense, attack,
        attack, defense, defense, attack, defense, attack,  economy, attack,  defense,
    };
    // Has to stop the test on a mismatch, because the loop below indexes tags by the number of
    // upgrades.
    ASSERT_EQ(tags.size(), upgrades.size());
    for (std::size_t i = 0; i < upgrades.size(); ++i) {
        EXPECT_EQ(Catalog::tag(upgrades[i]), tags[i]) << rawValue(upgrades[i]);
    }
}

TEST(Catalog, LevelScalingIsLinearAndClamped) {
    const std::vector<double> overclock{0.08, 0.16, 0.24, 0.32, 0.40};
    for (std::int64_t level = 1; level <= 5; ++level) {
        const Effects e = Catalog::effects(UpgradeID::overclock, level);
        ASSERT_EQ(e.size(), 1u);
        EXPECT_DOUBLE_EQ(statValue(e[0]), overclock[static_cast<std::size_t>(level - 1)]) << level;
    }
    // Levels outside 1 to 5 are pulled to the nearer end, so 0 and -3 act as level 1 and 9 acts as
    // level 5.
    EXPECT_EQ(Catalog::effects(UpgradeID::overclock, 0), Catalog::effects(UpgradeID::overclock, 1));
    EXPECT_EQ(Catalog::effects(UpgradeID::overclock, -3), Catalog::effects(UpgradeID::overclock, 1));
    EXPECT_EQ(Catalog::effects(UpgradeID::overclock, 9), Catalog::effects(UpgradeID::overclock, 5));
    // Level 3 is exactly half way.
    EXPECT_EQ(statValue(Catalog::effects(UpgradeID::redundancy, 3)[0]), 0.10 + (0.50 - 0.10) * 0.5);

    // The steps are a quarter of the whole span: (0.30 - 0.08) / 4 = 0.055 for sanctuary and 0.005
    // for renew.
    const std::vector<double> sanctuary{0.08, 0.135, 0.19, 0.245, 0.30};
    const std::vector<double> renew{0.035, 0.04, 0.045, 0.05, 0.055};
    for (std::int64_t level = 1; level <= 5; ++level) {
        const auto i = static_cast<std::size_t>(level - 1);
        EXPECT_DOUBLE_EQ(std::get<action::Shield>(Catalog::effects(UpgradeID::sanctuary, level)[0].action).fraction,
                         sanctuary[i]);
        EXPECT_DOUBLE_EQ(std::get<action::ClassHeal>(Catalog::effects(UpgradeID::renew, level)[0].action).fraction,
                         renew[i]);
    }
}

TEST(Catalog, UpgradeSpotChecks) {
    // Scaled chances.
    const Effects stack = Catalog::effects(UpgradeID::stackOverflow, 1);
    // Here the level moves the chance, while the chain's target count and fraction stay fixed.
    EXPECT_EQ(stack, Effects{Effect(trigger::OnHit{}, 0.12, action::Chain{1, 0.6})});
    EXPECT_DOUBLE_EQ(Catalog::effects(UpgradeID::evasion, 5)[0].chance, 0.20);
    EXPECT_TRUE(std::holds_alternative<action::Dodge>(Catalog::effects(UpgradeID::evasion, 5)[0].action));
    EXPECT_TRUE(std::holds_alternative<trigger::OnHurt>(Catalog::effects(UpgradeID::evasion, 5)[0].trigger));
    // Half way between 0.08 at level 1 and 0.24 at level 5.
    EXPECT_DOUBLE_EQ(Catalog::effects(UpgradeID::lullaby, 3)[0].chance, 0.16);
    EXPECT_DOUBLE_EQ(Catalog::effects(UpgradeID::breakpoint, 5)[0].chance, 0.18);

    // Fixed payloads beside scaled ones.
    EXPECT_EQ(Catalog::effects(UpgradeID::memoryLeak, 5),
              Effects{Effect(trigger::OnHit{}, 1.0, action::Poison{0.30, 5})});
    EXPECT_EQ(Catalog::effects(UpgradeID::hotfix, 1), Effects{Effect(trigger::Every{10}, 1.0, action::Heal{0.04})});
    EXPECT_EQ(Catalog::effects(UpgradeID::smite, 1), Effects{Effect(trigger::Every{6}, 1.0, action::DamageAll{0.3})});
    EXPECT_EQ(Catalog::effects(UpgradeID::firewall, 1),
              Effects{Effect(trigger::WaveStart{}, 1.0, action::Shield{0.06})});
    EXPECT_EQ(Catalog::effects(UpgradeID::retaliate, 1), Effects{Effect(trigger::OnHurt{}, 1.0, action::Thorns{0.1})});
    EXPECT_EQ(Catalog::effects(UpgradeID::fireball, 1), Effects{Effect(trigger::OnKill{}, 1.0, action::Explode{0.2})});
    EXPECT_EQ(Catalog::effects(UpgradeID::backstab, 1), Effects{Effect(trigger::OnHit{}, 1.0, action::Execute{0.1})});
    EXPECT_EQ(Catalog::effects(UpgradeID::ironSkin, 1), Effects{passive(action::Stat{Stat::damageReduction, 0.05})});

    // The two upgrades with two effects, in order.
    EXPECT_EQ(Catalog::effects(UpgradeID::songOfFortune, 1),
              (Effects{passive(action::Stat{Stat::goldPercent, 0.1}), passive(action::Stat{Stat::lootPercent, 0.1})}));
    EXPECT_EQ(Catalog::effects(UpgradeID::battleHymn, 1), (Effects{passive(action::Stat{Stat::attackPercent, 0.06}),
                                                                   passive(action::Stat{Stat::healthPercent, 0.06})}));
    for (UpgradeID id : allCases<UpgradeID>()) {
        // These two are the only upgrades that carry a pair of effects; the loop holds all others
        // to one.
        const bool two = id == UpgradeID::songOfFortune || id == UpgradeID::battleHymn;
        EXPECT_EQ(Catalog::effects(id, 3).size(), two ? 2u : 1u) << rawValue(id);
    }
}

TEST(Catalog, EveryUpgradeAtEveryLevelMatchesTheTable) {
    // Level-1 value x, level-5 value y, four equal steps, in this evaluation order.
    const auto at = [](double x, double y, std::int64_t level) {
        // The rows are compared with exact equality, so a formula that is equal on paper but
        // rounds differently can fail. For overclock at level 3 it gives 2 * 0.32 * 0.25 + 0.08 =
        // 0.24.
        return static_cast<double>(level - 1) * (y - x) * 0.25 + x;
    };
    const auto stat = [](Stat s, double v) { return passive(action::Stat{s, v}); };
    // Pairs an upgrade with a function that builds its expected effects for a level from 1 to 5.
    struct Row {
        UpgradeID id;
        std::function<Effects(std::int64_t)> expected;
    };
    // Rows stand in the declaration order of UpgradeID. The lambdas hold at and stat by reference,
    // so the table must not outlive this test.
    const std::vector<Row> rows{
        {UpgradeID::overclock, [&](auto l) { return Effects{stat(Stat::attackPercent, at(0.08, 0.40, l))}; }},
        {UpgradeID::redundancy, [&](auto l) { return Effects{stat(Stat::healthPercent, at(0.10, 0.50, l))}; }},
        {UpgradeID::edgeCase, [&](auto l) { return Effects{stat(Stat::critChance, at(0.03, 0.15, l))}; }},
        {UpgradeID::criticalPath, [&](auto l) { return Effects{stat(Stat::critDamage, at(0.15, 0.75, l))}; }},
        {UpgradeID::cacheHit, [&](auto l) { return Effects{stat(Stat::xpPercent, at(0.08, 0.40, l))}; }},
        {UpgradeID::billableHours, [&](auto l) { return Effects{stat(Stat::goldPercent, at(0.08, 0.40, l))}; }},
        {UpgradeID::garbageCollector, [&](auto l) { return Effects{stat(Stat::lootPercent, at(0.10, 0.50, l))}; }},
        {UpgradeID::stackOverflow,
         [&](auto l) {
             // The chance grows from 0.12 to 0.28; the payload of one target at 0.6 does not
             // change with the level.
             return Effects{Effect(trigger::OnHit{}, at(0.12, 0.28, l), action::Chain{1, 0.6})};
         }},
        {UpgradeID::breakpoint,
         [&](auto l) { return Effects{Effect(trigger::OnHit{}, at(0.06, 0.18, l), action::Stun{2})}; }},
        {UpgradeID::memoryLeak,
         [&](auto l) {
             // The opposite split: it applies on every hit, and the strength grows while the 5
             // stays fixed.
             return Effects{Effect(trigger::OnHit{}, 1.0, action::Poison{at(0.10, 0.30, l), 5})};
         }},
        {UpgradeID::hotfix,
         [&](auto l) { return Effects{Effect(trigger::Every{10}, 1.0, action::Heal{at(0.04, 0.12, l)})}; }},
        {UpgradeID::firewall,
         [&](auto l) { return Effects{Effect(trigger::WaveStart{}, 1.0, action::Shield{at(0.06, 0.22, l)})}; }},
        {UpgradeID::cleave,
         [&](auto l) {
             // The same action as stackOverflow, but with a chance of 1 and a growing fraction:
             // level 3 gives 0.6.
             return Effects{Effect(trigger::OnHit{}, 1.0, action::Chain{1, at(0.4, 0.8, l)})};
         }},
        {UpgradeID::ironSkin, [&](auto l) { return Effects{stat(Stat::damageReduction, at(0.05, 0.25, l))}; }},
        {UpgradeID::retaliate,
         [&](auto l) { return Effects{Effect(trigger::OnHurt{}, 1.0, action::Thorns{at(0.1, 0.5, l)})}; }},
        {UpgradeID::fireball,
         [&](auto l) { return Effects{Effect(trigger::OnKill{}, 1.0, action::Explode{at(0.2, 0.6, l)})}; }},
        {UpgradeID::frostNova,
         [&](auto l) {
             // Whole seconds from a list, since a straight line from 12 to 6 would pass through
             // 10.5 and 7.5. The index is level - 1, so only levels 1 to 5 may reach it.
             const std::int64_t seconds[] = {12, 10, 9, 7, 6};
             return Effects{Effect(trigger::Every{seconds[l - 1]}, 1.0, action::StunAll{1})};
         }},
        {UpgradeID::arcaneEcho,
         [&](auto l) {
             // The fraction grows evenly, but the target count stays at 1 and jumps to 2 at level
             // 5 alone.
             return Effects{passive(action::ClassChain{l < 5 ? 1 : 2, at(0.5, 0.8, l)})};
         }},
        {UpgradeID::smite,
         [&](auto l) { return Effects{Effect(trigger::Every{6}, 1.0, action::DamageAll{at(0.3, 0.9, l)})}; }},
        {UpgradeID::sanctuary,
         [&](auto l) { return Effects{Effect(trigger::WaveStart{}, 1.0, action::Shield{at(0.08, 0.30, l)})}; }},
        {UpgradeID::renew, [&](auto l) { return Effects{passive(action::ClassHeal{at(0.035, 0.055, l)})}; }},
        {UpgradeID::backstab,
         [&](auto l) { return Effects{Effect(trigger::OnHit{}, 1.0, action::Execute{at(0.1, 0.3, l)})}; }},
        {UpgradeID::evasion,
         [&](auto l) { return Effects{Effect(trigger::OnHurt{}, at(0.04, 0.20, l), action::Dodge{})}; }},
        {UpgradeID::poisonedBlade,
         [&](auto l) {
             // Like memoryLeak with the same fixed 5, but running from 0.08 to 0.40.
             return Effects{Effect(trigger::OnHit{}, 1.0, action::Poison{at(0.08, 0.40, l), 5})};
         }},
        {UpgradeID::songOfFortune,
         [&](auto l) {
             // Both stats grow together, gold first; lists with the same effects in another order
             // would not be equal.
             return Effects{stat(Stat::goldPercent, at(0.1, 0.5, l)), stat(Stat::lootPercent, at(0.1, 0.5, l))};
         }},
        {UpgradeID::battleHymn,
         [&](auto l) {
             return Effects{stat(Stat::attackPercent, at(0.06, 0.30, l)), stat(Stat::healthPercent, at(0.06, 0.30, l))};
         }},
        {UpgradeID::lullaby,
         [&](auto l) { return Effects{Effect(trigger::OnHit{}, at(0.08, 0.24, l), action::Stun{2})}; }},
    };
    // Together with the id check in the loop, this proves that each upgrade has exactly one row,
    // so a new upgrade without a row fails here.
    ASSERT_EQ(rows.size(), allCases<UpgradeID>().size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Stops at the first row out of place, since the later rows would most likely be shifted
        // too.
        ASSERT_EQ(rows[i].id, allCases<UpgradeID>()[i]);
        // Starts at 1 because at() and the frostNova list take the level as it is and do no
        // clamping of their own.
        for (std::int64_t level = 1; level <= Catalog::maxLevel; ++level) {
            EXPECT_EQ(Catalog::effects(rows[i].id, level), rows[i].expected(level))
                << rawValue(rows[i].id) << " level " << level;
        }
    }
}

TEST(Catalog, FrostNovaPeriodAndArcaneEchoTargetsAreTables) {
    // Levels 0 and 6 lie outside the range on purpose: they must give the periods of levels 1 and
    // 5, 12 and 6 seconds, and not read past the ends of the table.
    const std::vector<std::pair<std::int64_t, std::int64_t>> frost{{0, 12}, {1, 12}, {2, 10}, {3, 9},
                                                                   {4, 7},  {5, 6},  {6, 6}};
    for (const auto& [level, seconds] : frost) {
        EXPECT_EQ(Catalog::effects(UpgradeID::frostNova, level),
                  Effects{Effect(trigger::Every{seconds}, 1.0, action::StunAll{1})})
            << level;
    }
    const auto echo = [](std::int64_t level) {
        return std::get<action::ClassChain>(Catalog::effects(UpgradeID::arcaneEcho, level)[0].action);
    };
    EXPECT_EQ(echo(0).targets, 1);
    EXPECT_DOUBLE_EQ(echo(0).fraction, 0.5);
    EXPECT_EQ(echo(4).targets, 1);
    // Three of four steps from 0.5 to 0.8: 0.5 + 3 * 0.075 = 0.725, still with a single target.
    EXPECT_DOUBLE_EQ(echo(4).fraction, 0.725);
    EXPECT_EQ(echo(5).targets, 2);
    EXPECT_DOUBLE_EQ(echo(5).fraction, 0.8);
    // Clamping covers both parts of the action, so level 6 keeps two targets at 0.8.
    EXPECT_EQ(echo(6), echo(5));
}

TEST(Catalog, EvolutionsCombineTheirRecipeAtTopLevelWithTheirOwnEffects) {
    const Effects race = Catalog::effects(EvolutionID::raceCondition);
    // One effect from each half of the recipe, in recipe order, and then the evolution's own.
    ASSERT_EQ(race.size(), 3u);
    EXPECT_TRUE(std::holds_alternative<trigger::OnHit>(race[0].trigger));
    // The chance of stackOverflow at level 5, with its fixed chain payload on the next line.
    EXPECT_DOUBLE_EQ(race[0].chance, 0.28);
    EXPECT_EQ(race[0].action, Action(action::Chain{1, 0.6}));
    // The second half of the recipe appears unchanged, as edgeCase gives it at level 5.
    EXPECT_EQ(race[1], Catalog::effects(UpgradeID::edgeCase, 5)[0]);
    EXPECT_DOUBLE_EQ(statValue(race[1]), 0.15);
    EXPECT_EQ(race[2], Effect(trigger::OnCrit{}, 1.0, action::SplashAll{0.6}));

    // This one does not simply append. The edgeCase part comes first, and the list has a single
    // Execute of 0.6 where backstab at level 5 would give 0.3.
    EXPECT_EQ(Catalog::effects(EvolutionID::zeroDay), (Effects{passive(action::Stat{Stat::critChance, 0.15}),
                                                               Effect(trigger::OnHit{}, 1.0, action::Execute{0.6}),
                                                               passive(action::ExecuteRewardMultiplier{2.0})}));

    const Effects viral = Catalog::effects(EvolutionID::viralLoop);
    // Two effects from songOfFortune, one from garbageCollector and one of its own.
    ASSERT_EQ(viral.size(), 4u);
    EXPECT_DOUBLE_EQ(statValue(viral[0]), 0.5);
    // Both halves of the recipe raise loot, and the two effects stay separate entries instead of
    // being added into one.
    EXPECT_EQ(std::get<action::Stat>(viral[1].action).stat, Stat::lootPercent);
    EXPECT_EQ(std::get<action::Stat>(viral[2].action).stat, Stat::lootPercent);
    EXPECT_EQ(viral[3], passive(action::RarityRolls{2}));

    // An evolution's own effect is the last in its list, which is why back() finds it here and in
    // the checks below.
    EXPECT_EQ(Catalog::effects(EvolutionID::kernelPanic).back(),
              Effect(trigger::OnShieldBroken{}, 1.0, action::DamageAll{3.0}));
    EXPECT_EQ(Catalog::effects(EvolutionID::forkBomb).back(), passive(action::ExplosionDepth{3}));
    EXPECT_EQ(Catalog::effects(EvolutionID::rollback).back(), passive(action::LethalSave{0.5}));
    // One effect each from renew and hotfix, plus the save from a lethal blow.
    EXPECT_EQ(Catalog::effects(EvolutionID::rollback).size(), 3u);
}

TEST(Catalog, Recipes) {
    using P = std::pair<UpgradeID, UpgradeID>;
    // A pair compares position by position, so the order of the two upgrades is part of what is
    // checked.
    EXPECT_EQ(Catalog::recipe(EvolutionID::raceCondition), P(UpgradeID::stackOverflow, UpgradeID::edgeCase));
    EXPECT_EQ(Catalog::recipe(EvolutionID::kernelPanic), P(UpgradeID::retaliate, UpgradeID::firewall));
    EXPECT_EQ(Catalog::recipe(EvolutionID::forkBomb), P(UpgradeID::fireball, UpgradeID::stackOverflow));
    EXPECT_EQ(Catalog::recipe(EvolutionID::rollback), P(UpgradeID::renew, UpgradeID::hotfix));
    EXPECT_EQ(Catalog::recipe(EvolutionID::zeroDay), P(UpgradeID::backstab, UpgradeID::edgeCase));
    EXPECT_EQ(Catalog::recipe(EvolutionID::viralLoop), P(UpgradeID::songOfFortune, UpgradeID::garbageCollector));
}

TEST(Catalog, RuneEffects) {
    // A rune at rank 0 or below gives nothing at all, unlike an upgrade, whose level 0 counts as
    // level 1.
    for (RuneID id : allCases<RuneID>()) {
        EXPECT_TRUE(effects(id, 0).empty());
        EXPECT_TRUE(effects(id, -1).empty());
    }
    // Insight raises two stats by the same amount, experience before gold.
    EXPECT_EQ(effects(RuneID::insight, 2),
              (Effects{passive(action::Stat{Stat::xpPercent, 0.06}), passive(action::Stat{Stat::goldPercent, 0.06})}));
    EXPECT_EQ(effects(RuneID::might, 1), Effects{passive(action::Stat{Stat::attackPercent, 0.04})});
    // Written as a product because the comparison is exact, and a typed-in decimal can round
    // differently from step times rank.
    EXPECT_EQ(effects(RuneID::vigor, 3), Effects{passive(action::Stat{Stat::healthPercent, 0.04 * 3})});
    EXPECT_EQ(effects(RuneID::fortune, 4), Effects{passive(action::Stat{Stat::lootPercent, 0.05 * 4})});
}

TEST(Choice, StringFormRoundTrips) {
    for (UpgradeID id : allCases<UpgradeID>()) {
        // The converted variant remembers which kind of option it holds, and encodeChoice turns
        // that kind into the prefix before the colon.
        const Choice choice = choice::Upgrade{id};
        EXPECT_EQ(encodeChoice(choice), "upgrade:" + std::string(rawValue(id)));
        EXPECT_EQ(Json(choice).get<Choice>(), choice);
    }
    for (EvolutionID id : allCases<EvolutionID>()) {
        const Choice choice = choice::Evolution{id};
        EXPECT_EQ(Json(choice), Json("evolution:" + std::string(rawValue(id))));
        EXPECT_EQ(Json(choice).get<Choice>(), choice);
    }
    EXPECT_NE(Choice(choice::Upgrade{UpgradeID::cleave}), Choice(choice::Upgrade{UpgradeID::smite}));
    // One leading colon is tolerated, although encodeChoice never writes it. A doubled colon in
    // the middle is refused in the test below.
    EXPECT_EQ(decodeChoice(":upgrade:cleave"), Choice(choice::Upgrade{UpgradeID::cleave}));

    // An offer is stored as a list of such strings.
    const std::vector<Choice> offer{choice::Upgrade{UpgradeID::renew}, choice::Evolution{EvolutionID::rollback}};
    EXPECT_EQ(Json(offer), Json::parse(R"(["upgrade:renew","evolution:rollback"])"));
    // Reading the list back must keep the order of the options as well as their values.
    EXPECT_EQ(Json(offer).get<std::vector<Choice>>(), offer);
    EXPECT_EQ(decodeChoice("evolution:zeroDay"), Choice(choice::Evolution{EvolutionID::zeroDay}));
}

TEST(Choice, UnknownOptionsAreRefusedWithTheirText) {
    // Covers an empty or unknown id, an unknown kind, too few and too many parts, and a wrong
    // capital. "evolution:cleave" and "upgrade:zeroDay" use real ids under the wrong kind, so the
    // id must be looked up in the enumeration that the prefix names.
    for (const std::string& text :
         std::vector<std::string>{"upgrade:", "upgrade:nothing", "skill:cleave", "upgrade::cleave", "upgrade:cleave:x",
                                  "", ":", "upgrade", "evolution:cleave", "upgrade:zeroDay", "Upgrade:cleave"}) {
        try {
            decodeChoice(text);
            // Reached only if decoding did not throw. It records the failure without an exception,
            // so the loop goes on to the other texts.
            ADD_FAILURE() << "decoded " << text;
        } catch (const JsonError& error) {
            // The message ends with the whole text as it was given, not just the part that failed;
            // for the empty text it ends after the space.
            EXPECT_EQ(std::string(error.what()), "Unknown offer option " + text);
        }
    }
    // JSON that is not a string must also fail with JsonError, so callers have one exception type
    // to catch.
    EXPECT_THROW(Json(7).get<Choice>(), JsonError);
    EXPECT_THROW(Json(nullptr).get<Choice>(), JsonError);
}

}  // namespace
}  // namespace kestrovan
