#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/JsonFwd.h"
#include "core/Identifiers.h"

namespace kestrovan {

/// A piece of gear: the slot it fits, which of the slot's types it is, its rarity and its power.
struct Item {
    /// Unique number within the game, taken from GameState::nextItemID.
    std::int64_t id = 0;
    Slot slot = Slot::weapon;
    /// Which type of the slot, 0 ..< rules.typesPerSlot; names the item through typeIDs().
    std::int64_t typeIndex = 0;
    Rarity rarity = Rarity::common;
    /// Strength of the item, fixed when it drops.
    double power = 0;

    /// The type names by slot and type index (six per slot).
    static const std::map<Slot, std::vector<std::string>>& typeIDs();
    /// The type name for a slot and index; an index outside the list gives the slot's first name.
    static std::string typeID(Slot slot, std::int64_t typeIndex);

    /// This item's type name.
    std::string typeID() const;
    /// Discovery key in the collection book: slot-typeIndex-rarity, e.g. "weapon-2-epic".
    std::string grimoireKey() const;

    bool operator==(const Item&) const = default;
};

/// JSON object with "id", "slot", "typeIndex", "rarity" and "power", all required.
void to_json(Json& json, const Item& item);
void from_json(const Json& json, Item& item);

}  // namespace kestrovan
