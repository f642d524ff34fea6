#pragma once

// The Gear tab's view data: which entry the pointer means, what an item
// grants, how a backpack item compares with the one worn in its slot, the
// lines of an item's hover card and the forge box. Everything is a function
// of its arguments and the standard rules; texts come from the catalogs in
// the current locale.

#include "core/Identifiers.h"
#include "core/Item.h"
#include "core/RunState.h"
#include "viewdata/PanelPalette.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kestrovan {

// A gear entry: an equipment slot's card, or a backpack cell by its position
// in the grid (not by item identifier).
struct GearHover {
    std::variant<Slot, std::int64_t> entry;

    static GearHover slot(Slot slot) { return {slot}; }
    static GearHover backpack(std::int64_t position) { return {position}; }

    friend bool operator==(const GearHover&, const GearHover&) = default;
};

struct GearCardLine {
    // The colour role of a line.
    enum class Tone { bright, dim, better, worse };

    std::string text;
    Tone tone = Tone::dim;

    friend bool operator==(const GearCardLine&, const GearCardLine&) = default;
};

namespace GearModel {

struct Stats {
    double attack = 0;
    double health = 0;
    friend bool operator==(const Stats&, const Stats&) = default;
};

// What an item of `slot` and `power` grants under the standard rules, each
// stat a whole number of 0 or more: a product that is not finite or is below
// 0 gives 0, any other is rounded down. A stat the slot does not grant is 0.
Stats stats(Slot slot, double power);

// The line comparing a backpack item with the worn one from the differences
// (backpack minus worn); only the stats the slot grants count.
GearCardLine comparison(Slot slot, double attack, double health);

// The hover card of an item: bonus and flavour for a worn item; bonus,
// comparison with `equipped` (the item worn in its slot, none when the slot
// is empty), flavour and hint for a backpack item.
std::vector<GearCardLine> lines(const Item& item, const std::optional<Item>& equipped, bool inBackpack);

// The panel colour a card line is drawn in.
PanelColor color(GearCardLine::Tone tone);

// The item a hover entry describes, with the item worn in its slot when it
// lies in the backpack.
struct HoveredItem {
    Item item;
    std::optional<Item> equipped;
    bool inBackpack = false;
    friend bool operator==(const HoveredItem&, const HoveredItem&) = default;
};
// None for an empty slot, an empty cell or a position past the backpack.
std::optional<HoveredItem> item(const RunState& run, const GearHover& hover);

struct ForgeBox {
    std::string level;
    std::string bonus;
    // The button's label shows the cost's whole part.
    std::string button;
    // The exact cost decides, so 145.5 gold does not buy a forge of 145.8.
    bool enabled = false;
    friend bool operator==(const ForgeBox&, const ForgeBox&) = default;
};
ForgeBox forgeBox(double gold, std::int64_t forgeLevel);

}  // namespace GearModel

}  // namespace kestrovan

template <>
struct std::hash<kestrovan::GearHover> {
    std::size_t operator()(const kestrovan::GearHover& hover) const noexcept {
        return std::hash<std::variant<kestrovan::Slot, std::int64_t>>{}(hover.entry);
    }
};
