/*
 * Follows items from the random draw to the backpack, the hero's slot or the sale. dropLoot draws
 * an item and reports it, receive decides between wearing and stashing, stash sells to keep the
 * backpack within its limit, and equip swaps by hand. The drop cases set the generator state
 * directly, and some follow it with a separate SeededRandom, so the number and order of draws are
 * part of what is checked.
 */
#include "EngineFixtures.h"
#include "core/Engine.h"

#include <gtest/gtest.h>

namespace kestrovan {
namespace {

using namespace enginetest;

Item itemOf(std::int64_t id, Slot slot, Rarity rarity, double power) {
    return Item{id, slot, 0, rarity, power};
}

TEST(EngineLoot, WorkedDropFromStateOne) {
    Engine engine = fresh();
    engine.state.rng.state = 1;
    engine.state.run.stage = 10;
    GameEvents events;
    engine.dropLoot(1, Rarity::common, events);
    ASSERT_EQ(events.size(), 1u);
    const Item item = std::get<event::ItemDropped>(events[0]).item;
    EXPECT_EQ(item.rarity, Rarity::common);
    EXPECT_EQ(item.slot, Slot::weapon);
    EXPECT_EQ(item.typeIndex, 3);
    // 1.144 times the stage of 10, inside the spread of 0.85 to 1.15.
    EXPECT_NEAR(item.power, 11.4431529, 1e-7);
    EXPECT_EQ(item.id, 1);
    EXPECT_EQ(engine.state.nextItemID, 2);
    // Four draws, each adding the same step; the sum wraps around in unsigned arithmetic just as
    // the state does.
    EXPECT_EQ(engine.state.rng.state, 1u + 4u * 0x6D2B79F5u);
    EXPECT_EQ(engine.state.legendaryPity, 0.0007);
    EXPECT_EQ(engine.state.run.backpack, (std::vector{item}));
    EXPECT_TRUE(engine.state.grimoire.contains("weapon-3-common"));
    EXPECT_EQ(engine.state.itemsDiscovered, 1);
}

TEST(EngineLoot, RarityFollowsTheCumulativeWeights) {
    // For many generator states, the first draw decides the rarity of a one-roll drop.
    std::array<int, 4> seen{};
    // A new engine for each state keeps the pity of earlier drops out of the weights.
    for (std::uint32_t seed = 0; seed < 20000; ++seed) {
        Engine engine = fresh();
        engine.state.rng.state = seed;
        SeededRandom probe{seed};
        // The weights 75, 20, 4.5 and 0.08 add up to 99.58. The probe starts from the same state
        // and so foretells the engine's first draw: 0.76 would give 75.68, just past 75, and thus
        // rare.
        const double x = 99.58 * probe.next();
        const Rarity expected = x < 75     ? Rarity::common
                                : x < 95   ? Rarity::rare
                                : x < 99.5 ? Rarity::epic
                                           : Rarity::legendary;
        GameEvents events;
        engine.dropLoot(1, Rarity::common, events);
        const Rarity rarity = std::get<event::ItemDropped>(events[0]).item.rarity;
        ASSERT_EQ(rarity, expected) << x;
        ++seen[static_cast<std::size_t>(index(rarity))];
        if (rarity == Rarity::legendary) {
            EXPECT_EQ(engine.state.legendaryPity, 0);
            EXPECT_TRUE(engine.state.legendaryFound);
        }
    }
    // At 0.08 in 99.58, about 16 of the 20,000 drops should be legendary; this proves that the
    // branch above ran.
    EXPECT_GT(seen[3], 0);
}

TEST(EngineLoot, PityGrowsUntilALegendaryAndMoreRollsDrawMore) {
    Engine engine = fresh();
    engine.state.rng.state = 42;
    engine.state.run.stage = 50;
    int drops = 0;
    double pity = 0;
    // pity repeats the engine's additions in the same order, so exact equality holds as long as no
    // legendary resets it. From state 42 none comes in 100 drops.
    while (engine.state.legendaryPity == pity && drops < 100) {
        GameEvents events;
        engine.dropLoot(0, Rarity::rare, events);
        const Item item = std::get<event::ItemDropped>(events[0]).item;
        if (item.rarity == Rarity::legendary) {
            break;
        }
        EXPECT_GE(item.rarity, Rarity::rare);
        // At stage 50 a rare item lies from 63.75 up to, but not at, 86.25, and an epic one from
        // 93.5 up to 126.5.
        EXPECT_GE(item.power, (item.rarity == Rarity::rare ? 1.5 : 2.2) * 50 * 0.85);
        EXPECT_LT(item.power, (item.rarity == Rarity::rare ? 1.5 : 2.2) * 50 * 1.15);
        pity += 0.0007;
        ++drops;
    }
    EXPECT_EQ(drops, 100);
    EXPECT_NEAR(engine.state.legendaryPity, 0.07, 1e-12);

    for (std::int64_t rolls : {-2, 0, 1, 3}) {
        Engine counted = fresh();
        counted.state.rng.state = 9;
        GameEvents events;
        counted.dropLoot(rolls, Rarity::common, events);
        SeededRandom expected{9};
        // One draw per roll, with at least one roll, and three more for the item: 4 draws for -2,
        // 0 and 1, but 6 for 3.
        for (std::int64_t i = 0; i < std::max<std::int64_t>(rolls, 1) + 3; ++i) {
            expected.next();
        }
        EXPECT_EQ(counted.state.rng, expected) << rolls;
    }
}

TEST(EngineLoot, DiscoveryCountsNewKeysOnly) {
    Engine engine = fresh();
    engine.state.nextItemID = 7;
    engine.state.grimoire.insert("weapon-4-epic");
    // The loop has no upper bound and ends at the first seed whose drop has the known key. Each
    // probe is a new copy of the same engine, so the id is 7 every time.
    for (std::uint32_t seed = 0;; ++seed) {
        Engine probe = engine;
        probe.state.rng.state = seed;
        GameEvents events;
        probe.dropLoot(1, Rarity::common, events);
        const Item item = std::get<event::ItemDropped>(events[0]).item;
        EXPECT_EQ(item.id, 7);
        EXPECT_EQ(probe.state.nextItemID, 8);
        EXPECT_EQ(probe.state.itemsDiscovered, item.grimoireKey() == "weapon-4-epic" ? 0 : 1);
        if (item.grimoireKey() == "weapon-4-epic") {
            break;
        }
    }
}

// An empty slot counts as power 0: an item of power 0 is not strictly better and goes to the
// backpack without an event, while 0.5 is worn.
TEST(EngineLoot, AutoEquipWearsStrictlyBetterItems) {
    Engine engine = fresh();
    engine.state.preferences.autoEquip = true;
    GameEvents events;
    engine.receive(itemOf(1, Slot::armor, Rarity::common, 0), events);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(engine.state.run.backpack.size(), 1u);
    engine.receive(itemOf(2, Slot::armor, Rarity::common, 0.5), events);
    EXPECT_EQ(events, (GameEvents{event::ItemEquipped{itemOf(2, Slot::armor, Rarity::common, 0.5)}}));
    EXPECT_EQ(engine.state.run.heroHealth, 60);  // never raised by a better item
}

// Ids 10 to 29 fill all 20 places. The replaced weapon is weighed along with them, turns out
// weakest and is sold at once for 6, twice its power.
TEST(EngineLoot, ReplacedItemGoesToAFullBackpackAndTheWeakestIsSold) {
    Engine engine = fresh();
    engine.state.preferences.autoEquip = true;
    const Item worn = itemOf(1, Slot::weapon, Rarity::common, 3);
    engine.state.run.equipment.set(Slot::weapon, worn);
    for (std::int64_t id = 10; id < 30; ++id) {
        engine.state.run.backpack.push_back(itemOf(id, Slot::armor, Rarity::rare, 5));
    }
    const Item better = itemOf(2, Slot::weapon, Rarity::common, 4);
    GameEvents events;
    engine.receive(better, events);
    EXPECT_EQ(events, (GameEvents{event::ItemEquipped{better}, event::ItemSold{worn, 6}}));
    EXPECT_EQ(engine.state.run.backpack.size(), 20u);
    EXPECT_EQ(engine.state.run.gold, 6);
    EXPECT_EQ(engine.state.run.goldEarned, 6);

    // Equal rarity and power: the one nearer the front goes.
    Engine full = fresh();
    for (std::int64_t id = 10; id < 30; ++id) {
        full.state.run.backpack.push_back(itemOf(id, Slot::armor, Rarity::common, id == 12 || id == 15 ? 1 : 5));
    }
    GameEvents sold;
    full.stash(itemOf(40, Slot::amulet, Rarity::common, 2), sold);
    EXPECT_EQ(sold, (GameEvents{event::ItemSold{itemOf(12, Slot::armor, Rarity::common, 1), 2}}));
}

// Armor adds 7 health per point of power here: 60 + 7 * 10 = 130 with the rare one, 60 + 7 * 2 =
// 74 with the common one.
TEST(EngineLoot, EquippingByHandSwapsAndClampsHealth) {
    Engine engine = fresh();
    auto& run = engine.state.run;
    run.equipment.set(Slot::armor, itemOf(1, Slot::armor, Rarity::rare, 10));
    run.heroHealth = 130;
    ASSERT_EQ(engine.heroMaxHealth(), 130);
    engine.state.run.backpack = {itemOf(2, Slot::armor, Rarity::common, 2), itemOf(3, Slot::weapon, Rarity::epic, 9)};
    // equip takes an item id, not a place in the backpack; an unknown id gives no events.
    EXPECT_TRUE(engine.equip(99).empty());
    EXPECT_EQ(engine.equip(2), (GameEvents{event::ItemEquipped{itemOf(2, Slot::armor, Rarity::common, 2)}}));
    EXPECT_EQ(engine.state.run.heroHealth, 74);
    // The newly worn item leaves its place and the old one joins at the end.
    EXPECT_EQ(engine.state.run.backpack,
              (std::vector{itemOf(3, Slot::weapon, Rarity::epic, 9), itemOf(1, Slot::armor, Rarity::rare, 10)}));
    engine.equip(1);
    // The maximum is back at 130, but health cut off by the lower maximum does not return.
    EXPECT_EQ(engine.state.run.heroHealth, 74);
}

}  // namespace
}  // namespace kestrovan
