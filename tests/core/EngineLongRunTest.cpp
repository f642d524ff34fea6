/*
 * Plays long games without a player and checks that they repeat exactly. automated sets up an
 * engine that decides for itself, spiritsAt and a rest every seventh second give the same outside
 * input each time, and tick moves the game on by one second. One case runs two engines side by
 * side and sends one of them through saved text; the other compares the end of shorter games with
 * recorded numbers.
 */
#include "base/JsonCodec.h"
#include "core/Engine.h"
#include "core/GameState.h"

#include <gtest/gtest.h>

#include <bit>
#include <optional>
#include <string>

namespace kestrovan {
namespace {

// With these preferences on, gear, choices, boss fights and rebirths need no player, so a plain
// loop over tick gets through the game.
Engine automated(HeroClass heroClass, std::uint32_t seed) {
    Engine engine = Engine::newGame(heroClass, seed);
    Preferences preferences;
    preferences.autoEquip = true;
    preferences.autoForge = true;
    preferences.autoChoose = true;
    preferences.autoChooseProfile = AutoChooseProfile::attack;
    preferences.autoFightBoss = true;
    preferences.autoRebirth = true;
    engine.setPreferences(preferences);
    return engine;
}

/// The spirits fighting in a second: a changing mix, with quiet stretches.
std::vector<SpiritID> spiritsAt(std::int64_t second) {
    // Integer division gives blocks of 600 seconds, and four of them repeat every 2400: second
    // 1300 falls in block 2, the quiet one. The recorded games were played with this rota and are
    // tied to it.
    switch ((second / 600) % 4) {
        case 0:
            return {SpiritID::emberwisp, SpiritID::knotling, SpiritID::twinmote};
        case 1:
            return {SpiritID::knotling, SpiritID::knotling};
        case 2:
            return {};
        default:
            return {SpiritID::boxwick, SpiritID::emberwisp};
    }
}

/// The game state written to JSON text and read back.
GameState reloaded(const GameState& state) {
    // Going through text, not just a Json value, also tests how numbers are printed and parsed.
    const std::string text = toJson(state).dump();
    return readGameState(Json::parse(text));
}

/// What the game promises after every second: a living hero within its maximum, money never
/// negative, the stage inside its bounds, and lasting counters that never fall.
void expectInvariants(const Engine& engine, const GameState& before) {
    const auto& state = engine.state;
    const auto& run = state.run;
    // A failed ASSERT returns from this helper only; the calling loop goes on.
    ASSERT_GT(run.heroHealth, 0);
    ASSERT_LE(run.heroHealth, engine.heroMaxHealth());
    ASSERT_GE(run.gold, 0);
    ASSERT_GE(run.stage, 1);
    ASSERT_LE(run.stage, run.maxStage);
    ASSERT_LT(run.wave, engine.rules.wavesPerStage);
    ASSERT_LE(static_cast<std::int64_t>(run.backpack.size()), engine.rules.backpackCapacity);
    ASSERT_LE(static_cast<std::int64_t>(state.history.size()), engine.rules.historyLimit);
    ASSERT_GE(run.pendingChoices, 0);
    for (const Monster& monster : run.monsters) {
        ASSERT_LE(monster.health, monster.maxHealth);
    }
    // The tick count must rise with each tick, while the counters below may stand still.
    ASSERT_GT(state.totalTicks, before.totalTicks);
    ASSERT_GE(state.totalKills, before.totalKills);
    ASSERT_GE(state.nextItemID, before.nextItemID);
    ASSERT_GE(state.runesEarned, before.runesEarned);
    ASSERT_GE(state.bossesDefeatedTotal, before.bossesDefeatedTotal);
    ASSERT_GE(state.runsStarted, before.runsStarted);
    ASSERT_GE(state.achievements.size(), before.achievements.size());
}

// Both engines start alike and get the same input, but resumed is rebuilt from its save at
// 250,000, 500,000 and 750,000 seconds. A value that steers the game but is lost in the save would
// show up as a difference in events or state.
TEST(EngineLongRun, SameClassAndSeedReplayExactlyThroughSavesForAMillionSeconds) {
    constexpr std::int64_t seconds = 1'000'000;
    constexpr std::int64_t saveEvery = 250'000;
    Engine uninterrupted = automated(HeroClass::mage, 20261214);
    Engine resumed = automated(HeroClass::mage, 20261214);
    std::int64_t events = 0;
    for (std::int64_t second = 0; second < seconds; ++second) {
        if (second > 0 && second % saveEvery == 0) {
            // Only the state passes through the save; the rules are handed on from the old engine.
            resumed = Engine(reloaded(resumed.state), resumed.rules);
            ASSERT_EQ(resumed.state, uninterrupted.state) << second;
        }
        const bool rested = second % 7 == 0;
        // One list serves both engines, so a difference cannot come from the input.
        const std::vector<SpiritID> spirits =
            uninterrupted.nextTickIsSilent() ? std::vector<SpiritID>{} : spiritsAt(second);
        // Copying and checking the state about 10,300 times instead of a million keeps the run
        // affordable. As 97 and 7 share no factor, the checks fall on rested and unrested seconds
        // alike.
        const bool check = second % 97 == 0;
        // Copied before the tick, which changes the state in place.
        const std::optional<GameState> before = check ? std::optional(uninterrupted.state) : std::nullopt;
        const GameEvents expected = uninterrupted.tick(rested, spirits);
        const GameEvents actual = resumed.tick(rested, spirits);
        // Comparing every second stops the run at the first one that differs, close to the cause.
        ASSERT_EQ(actual, expected) << "second " << second;
        events += static_cast<std::int64_t>(expected.size());
        if (check) {
            expectInvariants(uninterrupted, *before);
        }
    }
    EXPECT_EQ(resumed.state, uninterrupted.state);
    // The run went the whole road: bosses, rebirths, evolutions and gear.
    EXPECT_GT(uninterrupted.state.bossesDefeatedTotal, 0);
    EXPECT_GT(uninterrupted.state.rebirths, 0);
    EXPECT_GT(uninterrupted.state.itemsDiscovered, 0);
    EXPECT_GT(events, seconds);
}

/// The numbers every class reaches after 40,000 automated seconds. They pin the exact order and
/// count of random draws and the order of floating-point arithmetic: a change that alters any
/// of them changes how every saved game plays on.
TEST(EngineLongRun, ReplayMatchesTheRecordedGames) {
    // The two doubles are kept as bit patterns, so even a difference in the last binary place
    // counts and decimal rounding cannot hide it. The generator states reflect the number of
    // draws, since each draw adds a fixed step to the state.
    struct Fingerprint {
        HeroClass heroClass;
        std::uint64_t events;
        std::uint32_t rng;
        std::uint32_t offerRng;
        std::int64_t kills;
        std::uint64_t goldBits;
        std::uint64_t damageBits;
    };
    const Fingerprint recorded[] = {
        {HeroClass::warrior, 336467u, 2493945419u, 3859882970u, 6334, 0x40c8a0e3715ebebeull, 0x4158df4c8879e8e9ull},
        {HeroClass::mage, 284104u, 3255164868u, 1964375960u, 9358, 0x40cc64177ef0a15aull, 0x4164857e63b30f8cull},
        {HeroClass::cleric, 282274u, 141772345u, 1460422684u, 3903, 0x4070a6281c84ec7bull, 0x4151eb998054a773ull},
        {HeroClass::rogue, 277750u, 366903906u, 1964375960u, 8789, 0x40c3476b46455f7aull, 0x4161b03cb06ac1f5ull},
        {HeroClass::bard, 235604u, 4208535935u, 1964375960u, 6829, 0x40ca230214305f59ull, 0x415aa460119710bdull},
    };
    for (const Fingerprint& expected : recorded) {
        Engine engine = automated(expected.heroClass, 20261214);
        std::uint64_t events = 0;
        for (std::int64_t second = 0; second < 40'000; ++second) {
            const std::vector<SpiritID> spirits =
                engine.nextTickIsSilent() ? std::vector<SpiritID>{} : spiritsAt(second);
            events += engine.tick(second % 7 == 0, spirits).size();
        }
        // EXPECT lets one run report all differing numbers for all classes, each with its class
        // name.
        EXPECT_EQ(events, expected.events) << rawValue(expected.heroClass);
        EXPECT_EQ(engine.state.rng.state, expected.rng) << rawValue(expected.heroClass);
        EXPECT_EQ(engine.state.offerRng.state, expected.offerRng) << rawValue(expected.heroClass);
        EXPECT_EQ(engine.state.totalKills, expected.kills) << rawValue(expected.heroClass);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(engine.state.run.gold), expected.goldBits)
            << rawValue(expected.heroClass);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(engine.damageTotal), expected.damageBits)
            << rawValue(expected.heroClass);
    }
}

}  // namespace
}  // namespace kestrovan
