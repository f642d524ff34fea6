#pragma once

// The grimoire, the game's collection book, as the Grimoire tab shows it:
// six sections of entries, each with a discovery key, what it stands for and
// whether it was met, and the texts, colours and sprites of its tile and
// hover card. Pure functions over values.

#include "core/GameState.h"
#include "core/Identifiers.h"
#include "core/Rules.h"
#include "viewdata/PanelPalette.h"
#include "viewdata/PanelTint.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace kestrovan {

namespace grimoire {
// An item type in one rarity.
struct ItemType {
    Slot slot = Slot::weapon;
    std::int64_t typeIndex = 0;
    Rarity rarity = Rarity::common;
    friend bool operator==(const ItemType&, const ItemType&) = default;
};
// A boss beaten at a stage.
struct Boss {
    std::int64_t stage = 0;
    friend bool operator==(const Boss&, const Boss&) = default;
};
// The tile that says more spirits can be awakened.
struct SpiritHint {
    friend bool operator==(const SpiritHint&, const SpiritHint&) = default;
};
}  // namespace grimoire

using GrimoireContent = std::variant<grimoire::ItemType, EvolutionID, HeroClass, grimoire::Boss, MonsterKind, SpiritID,
                                     grimoire::SpiritHint>;

struct GrimoireEntry {
    // "weapon-0-common", "evolution-forkBomb", "class-mage", "boss-20",
    // "monster-rat", "spirit-emberwisp" or "spirit-hint". A hand-edited save
    // can give two boss entries the same key, so a tile is known by its place
    // in the book, not by its key.
    std::string key;
    GrimoireContent content;
    bool discovered = false;
    friend bool operator==(const GrimoireEntry&, const GrimoireEntry&) = default;
};

struct GrimoireSection {
    // Also the order of the sections in the book.
    enum class Kind { spirits, items, evolutions, classes, monsters, bosses };

    Kind kind = Kind::spirits;
    std::vector<GrimoireEntry> entries;

    std::int64_t discovered() const;
    friend bool operator==(const GrimoireSection&, const GrimoireSection&) = default;
};

// Where a tile sits: its section's place in the list of sections shown and
// its entry's place in that section.
struct GrimoireTile {
    std::size_t section = 0;
    std::size_t entry = 0;
    friend bool operator==(const GrimoireTile&, const GrimoireTile&) = default;
};

// What a tile or card draws for an entry.
namespace grimoire_sprite {
// A sprite's first idle frame, not recoloured.
struct Portrait {
    std::string sprite;
    friend bool operator==(const Portrait&, const Portrait&) = default;
};
struct Star {
    friend bool operator==(const Star&, const Star&) = default;
};
struct None {
    friend bool operator==(const None&, const None&) = default;
};
}  // namespace grimoire_sprite
// A hero class is drawn as its bust in the player's colours, a boss as its head.
using GrimoireSprite =
    std::variant<grimoire_sprite::None, grimoire_sprite::Portrait, grimoire_sprite::Star, HeroClass, BossKind>;

struct GrimoireLine {
    std::string text;
    PanelColor color = PanelColor::ink3;
    friend bool operator==(const GrimoireLine&, const GrimoireLine&) = default;
};

namespace GrimoireModel {

// The tab's grid.
inline constexpr int columns = 12;

// The spirits the book can show: those of the agents that have readers, in
// declaration order.
const std::vector<SpiritID>& spirits();
// The agent with a reader whose spirit this is; none for the others.
std::optional<Agent> awakener(SpiritID spirit);

// Always six sections in Kind order. Foreign and malformed keys are ignored;
// boss entries come from the keys themselves, one per "boss-<stage>" key,
// sorted by stage and never merged.
std::vector<GrimoireSection> sections(const std::set<std::string>& grimoire, const std::set<SpiritID>& awakened,
                                      const Rules& rules);

// The sections the tab shows for a state under the standard rules; starting
// at the classes leaves out the spirits, items and evolutions.
std::vector<GrimoireSection> shownSections(const GameState& state, bool startsAtClasses);

// A section's caption with its counts: discovered of all spirits (not of the
// entries), discovered of the entries, or for the bosses the count alone.
std::string header(const GrimoireSection& section);

// Whether pointing at the entry shows its card: a discovered entry or the hint.
bool hoverable(const GrimoireEntry& entry);

// The tile whose card is shown: the hovered one, else the first tile whose
// key is `shownHovered` and that is hoverable, else none.
std::optional<GrimoireTile> shown(const std::vector<GrimoireSection>& sections,
                                  const std::optional<GrimoireTile>& hovered,
                                  const std::optional<std::string>& shownHovered);

}  // namespace GrimoireModel

namespace GrimoireCell {
// The tile's spoken label: "?" until discovered.
std::string label(const GrimoireEntry& entry, std::int64_t bossEvery);
// The outline of the tile: the entry's colour once discovered, else the gap colour.
PanelTint border(const GrimoireEntry& entry);
// Shared by tile and card; none for the hint.
GrimoireSprite sprite(const GrimoireEntry& entry, std::int64_t bossEvery);
}  // namespace GrimoireCell

namespace GrimoireCard {
// The title, without the discovered test; a boss by its name alone.
std::string name(const GrimoireEntry& entry, std::int64_t bossEvery);
PanelTint color(const GrimoireEntry& entry);
// The line colour for the hint; every other card is outlined in its colour at 60 %.
std::optional<PanelColor> plainBorder(const GrimoireEntry& entry);
// The description, absent texts skipped, each line in its colour.
std::vector<GrimoireLine> lines(const GrimoireEntry& entry, const GameState& state, std::int64_t bossEvery);
}  // namespace GrimoireCard

}  // namespace kestrovan
