/*
 * Rolls an item drop and places it: worn at once, kept in the backpack or sold for gold. A drop
 * passes from dropLoot through receive to stash, and each step appends to the same event list, so
 * events stand in the order things happened. Equipment, backpack, gold and hero health belong to
 * the current run, while pity, item ids and the grimoire sit outside it. equip is the separate
 * path for an item already in the backpack.
 */
#include <algorithm>

#include "base/Saturating.h"
#include "core/Engine.h"

namespace kestrovan {

void Engine::dropLoot(std::int64_t rarityRolls, Rarity minimum, GameEvents& events) {
    auto& run = state.run;
    // 1. Weights, with the pity on the legendary entry.
    PerRarity weights = rules.rarityWeights;
    weights[index(Rarity::legendary)] += state.legendaryPity;
    const double total = rules.rarityWeights[0] + rules.rarityWeights[1] + rules.rarityWeights[2] +
                         rules.rarityWeights[3] + state.legendaryPity;
    // 2. Rarity rolls; the best counts.
    const std::int64_t rolls = std::max<std::int64_t>(rarityRolls, 1);
    Rarity best = Rarity::common;
    for (std::int64_t n = 0; n < rolls; ++n) {
        double x = total * state.rng.next();
        Rarity roll = Rarity::legendary;
        // With weights 70, 20, 8 and 2, an x of 85 is not below 70; 85 - 70 = 15 is below 20, so
        // the roll is rare.
        if (x < weights[0]) {
            roll = Rarity::common;
        } else {
            x -= weights[0];
            if (x < weights[1]) {
                roll = Rarity::rare;
            } else {
                x -= weights[1];
                if (x < weights[2]) {
                    roll = Rarity::epic;
                }
            }
        }
        best = std::max(best, roll);
    }
    // 3. Pity.
    if (best == Rarity::legendary) {
        state.legendaryPity = 0;
    } else {
        // The rolled best decides, before minimum is applied, so a drop lifted to legendary by
        // minimum still raises the pity.
        state.legendaryPity += rules.legendaryPityStep;
    }
    // 4-7.
    const Rarity rarity = std::max(best, minimum);
    // Slot, type and power are drawn in this order after the rarity rolls; reordering them changes
    // what a given random state produces.
    const Slot slot = allCases<Slot>()[static_cast<std::size_t>(state.rng.intBelow(3))];
    const std::int64_t typeIndex = state.rng.intBelow(rules.typesPerSlot);
    const double power = (rules.rarityPower[static_cast<std::size_t>(index(rarity))] * static_cast<double>(run.stage)) *
                         (0.85 + 0.3 * state.rng.next());
    // 8.
    const Item item{state.nextItemID, slot, typeIndex, rarity, power};
    state.nextItemID = saturatingAdd(state.nextItemID, 1);
    // 9, 10.
    if (state.grimoire.insert(item.grimoireKey()).second) {
        state.itemsDiscovered = saturatingAdd(state.itemsDiscovered, 1);
    }
    if (rarity == Rarity::legendary) {
        state.legendaryFound = true;
    }
    // 11.
    events.push_back(event::ItemDropped{item});
    receive(item, events);
}

bool Engine::isUpgrade(const Item& item) const {
    return item.power > state.run.equipment.power(item.slot);
}

void Engine::receive(const Item& item, GameEvents& events) {
    auto& run = state.run;
    if (state.preferences.autoEquip && isUpgrade(item)) {
        // Copied before set overwrites the slot, so the old item can still go to the backpack.
        const std::optional<Item> replaced = run.equipment[item.slot];
        run.equipment.set(item.slot, item);
        events.push_back(event::ItemEquipped{item});
        // The new item may lower maximum health, so current health is capped after the swap.
        run.heroHealth = std::min(run.heroHealth, currentStats().maxHealth);
        if (replaced.has_value()) {
            stash(*replaced, events);
        }
        return;
    }
    stash(item, events);
}

void Engine::stash(const Item& item, GameEvents& events) {
    auto& run = state.run;
    run.backpack.push_back(item);
    // The emptiness test matters for a negative capacity, where size 0 would still exceed the
    // limit and there would be no weakest item to find.
    while (static_cast<std::int64_t>(run.backpack.size()) > rules.backpackCapacity && !run.backpack.empty()) {
        auto weakest = run.backpack.begin();
        for (auto it = run.backpack.begin() + 1; it != run.backpack.end(); ++it) {
            // Lowest rarity goes first, then lowest power; on a full tie the earliest item is
            // sold. The item just added can be the one sold.
            if (it->rarity < weakest->rarity || (it->rarity == weakest->rarity && it->power < weakest->power)) {
                weakest = it;
            }
        }
        const Item sold = *weakest;
        run.backpack.erase(weakest);
        const double value = rules.sellGoldPerPower * sold.power;
        run.gold += value;
        run.goldEarned = run.goldEarned.value_or(0) + value;
        events.push_back(event::ItemSold{sold, value});
    }
}

GameEvents Engine::equip(std::int64_t itemID) {
    auto& run = state.run;
    const auto found = std::find_if(run.backpack.begin(), run.backpack.end(),
                                    [itemID](const Item& item) { return item.id == itemID; });
    if (found == run.backpack.end()) {
        return {};
    }
    const Item item = *found;
    run.backpack.erase(found);
    if (const std::optional<Item> worn = run.equipment[item.slot]) {
        // One item left the backpack and at most one returns, so its size cannot grow and no sale
        // is needed here.
        run.backpack.push_back(*worn);
    }
    run.equipment.set(item.slot, item);
    run.heroHealth = std::min(run.heroHealth, currentStats().maxHealth);
    return {event::ItemEquipped{item}};
}

}  // namespace kestrovan
