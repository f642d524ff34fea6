#pragma once

// The texts of the game's nouns and effects, looked up in the game catalog by
// dotted keys built from the game's identifiers ("upgrade.cleave.name"). A
// text with arguments is stored under its key followed by one placeholder per
// argument ("currency.count %lld"). A missing text comes back as its key.

#include "core/Identifiers.h"
#include "core/ImpactSource.h"
#include "core/Item.h"
#include "text/Locale.h"
#include "text/TextArgument.h"
#include "text/TextCatalog.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrovan::GameText {

using Argument = TextArgument;

namespace Key {
// The catalog key: `key`, then one placeholder per argument, joined by spaces.
std::string with(std::string_view key, const std::vector<Argument>& arguments);
}  // namespace Key

// The catalog in use: "game" from the program's resources in the user's
// languages, read once on first use.
const TextCatalog& catalog();

// The text of `key`: without arguments the stored text, with arguments the
// text stored under Key::with(key, arguments) filled with them. A missing
// text, or one whose placeholders do not fit, gives the catalog key itself
// (filled with the arguments).
std::string text(std::string_view key, const std::vector<Argument>& arguments = {},
                 const Locale& locale = Locale::current());
std::string text(const TextCatalog& catalog, std::string_view key, const std::vector<Argument>& arguments,
                 const Locale& locale);

// The monster kinds shown as entries of their own: all but roachling and broodBeetle.
const std::vector<MonsterKind>& monsterKinds();

std::string name(UpgradeID upgrade);
std::string summary(UpgradeID upgrade, const Locale& locale = Locale::current());
std::string effect(UpgradeID upgrade, std::int64_t level, const Locale& locale = Locale::current());

std::string name(EvolutionID evolution);
std::string summary(EvolutionID evolution);

std::string name(RuneID rune);
std::string summary(RuneID rune, const Locale& locale = Locale::current());

std::string name(AchievementID achievement);
std::string summary(AchievementID achievement, const Locale& locale = Locale::current());

std::string name(HeroClass heroClass);
std::string summary(HeroClass heroClass, const Locale& locale = Locale::current());

std::string name(Slot slot);
std::string name(Rarity rarity);

std::string itemName(Slot slot, std::int64_t typeIndex);
std::string itemKind(Slot slot, std::int64_t typeIndex);
std::string itemFlavor(Slot slot, std::int64_t typeIndex);
// The full item name: its rarity's name and its type's name.
std::string itemName(const Item& item);
std::string itemName(Slot slot, std::int64_t typeIndex, Rarity rarity);

std::string name(SpiritID spirit);
// Only emberwisp and knotling attack and have a flavour text.
std::optional<std::string> attack(SpiritID spirit, const Locale& locale = Locale::current());
std::optional<std::string> flavor(SpiritID spirit);

std::string name(MonsterKind kind);
std::string flavor(MonsterKind kind);
// Absent for kinds that fight by the default traits under the standard rules.
std::optional<std::string> behavior(MonsterKind kind, const Locale& locale = Locale::current());
std::string metIn(MonsterKind kind);

std::string name(BossKind boss);
// Absent for the bug boss.
std::optional<std::string> kind(BossKind boss);

// The game's lasting currency, runes: its name and the text of an amount
// ("1 rune", "15 runes").
std::string currencyName();
std::string currency(std::int64_t amount, const Locale& locale = Locale::current());

std::string name(const ImpactSource& source);

}  // namespace kestrovan::GameText
