#pragma once

#include <optional>

#include "base/JsonFwd.h"
#include "core/Identifiers.h"
#include "core/Item.h"

namespace kestrovan {

/// The hero's worn gear, one optional item per slot.
struct Equipment {
    std::optional<Item> weapon;
    std::optional<Item> armor;
    std::optional<Item> amulet;

    /// The item in `slot`, or absent.
    const std::optional<Item>& operator[](Slot slot) const;
    /// Stores `item` (or empties the slot). An item that does not fit `slot` is a programming
    /// error and stops the program.
    void set(Slot slot, std::optional<Item> item);
    /// The power of the item in `slot`; 0 when the slot is empty.
    double power(Slot slot) const;

    bool operator==(const Equipment&) const = default;
};

/// JSON object with "weapon", "armor" and "amulet", each written only when the slot holds an item.
/// Reading fails (JsonError) when an item does not fit the slot it is stored under.
void to_json(Json& json, const Equipment& equipment);
void from_json(const Json& json, Equipment& equipment);

}  // namespace kestrovan
