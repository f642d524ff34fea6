/*
 * Resolves the game's nouns to texts in one shared catalog. Keys come from keyOf(), itemKey() or
 * literals and go to text(), which adds a placeholder per argument, looks the key up and fills in
 * the arguments, many of them supplied by Numbers. A missing text shows as its key instead of
 * failing, while an empty optional means that the noun has no such text at all.
 */
#include "text/GameText.h"

#include "core/Achievements.h"
#include "core/MonsterTraits.h"
#include "core/Rules.h"
#include "text/Numbers.h"

namespace kestrovan::GameText {

namespace {

// The raw value is part of the key, so changing one cuts the noun off from its stored texts. The
// suffix must bring its own dot; only the one after the family is added here.
template <GameEnum E>
std::string keyOf(std::string_view family, E value, std::string_view suffix) {
    std::string key(family);
    key += '.';
    key += rawValue(value);
    key += suffix;
    return key;
}

std::string itemKey(Slot slot, std::int64_t typeIndex, std::string_view suffix) {
    return "item." + Item::typeID(slot, typeIndex) + std::string(suffix);
}

// An achievement's summary carries its goal, when it has one.
std::vector<Argument> achievementNumbers(AchievementID achievement) {
    // Having a goal also decides the catalog key: with one, summary() looks up the key plus a
    // count placeholder, without one the bare key.
    if (const auto target = achievementTarget(achievement)) {
        return {Argument::count(*target)};
    }
    return {};
}

}  // namespace

// Placeholders follow the order of the arguments, so adding, reordering or retyping an argument
// can change the key, and the catalog must then store the text under the new one.
std::string Key::with(std::string_view key, const std::vector<Argument>& arguments) {
    std::string result(key);
    for (const Argument& argument : arguments) {
        result += ' ';
        result += argument.token();
    }
    return result;
}

// Never destroyed: a text may still be asked for while exit() runs its
// handlers, after the statics made late in the run are gone.
const TextCatalog& catalog() {
    // The languages are fixed at this first call, whereas a locale left to its default is worked
    // out anew at each call.
    static const TextCatalog& table =
        *new TextCatalog(TextCatalog::load(TextCatalog::resourceDirectory(), "game", preferredLanguages()));
    return table;
}

std::string text(const TextCatalog& table, std::string_view key, const std::vector<Argument>& arguments,
                 const Locale& locale) {
    // Without arguments the stored text is returned as it stands and does not pass through
    // formatText().
    if (arguments.empty()) {
        const std::string* stored = table.find(key);
        return stored != nullptr ? *stored : std::string(key);
    }
    const std::string catalogKey = Key::with(key, arguments);
    // A text of one count takes the plural form of that count.
    const auto* count = arguments.size() == 1 ? std::get_if<argument::Count>(&arguments.front()) : nullptr;
    // A single count also hands its value to find(): an amount of 1 asks for "currency.count %lld"
    // with 1. Several arguments, or one that is not a count, are looked up by key alone.
    if (const std::string* stored = count != nullptr ? table.find(catalogKey, count->value) : table.find(catalogKey)) {
        // A stored text that does not fit the arguments gives no value and falls through to the
        // filled key below, such as "currency.count 15".
        if (auto filled = formatText(*stored, arguments, locale)) {
            return std::move(*filled);
        }
    }
    // The key itself holds exactly one fitting placeholder per argument.
    return formatText(catalogKey, arguments, locale).value_or(catalogKey);
}

std::string text(std::string_view key, const std::vector<Argument>& arguments, const Locale& locale) {
    return text(catalog(), key, arguments, locale);
}

const std::vector<MonsterKind>& monsterKinds() {
    static const std::vector<MonsterKind> kinds = [] {
        std::vector<MonsterKind> shown;
        for (const MonsterKind kind : allCases<MonsterKind>()) {
            if (kind != MonsterKind::roachling && kind != MonsterKind::broodBeetle) {
                shown.push_back(kind);
            }
        }
        return shown;
    }();
    return kinds;
}

std::string name(UpgradeID upgrade) {
    return text(keyOf("upgrade", upgrade, ".name"));
}

std::string summary(UpgradeID upgrade, const Locale& locale) {
    return text(keyOf("upgrade", upgrade, ".summary"), Numbers::of(upgrade), locale);
}

// The level is not part of the dotted key; it acts only through the arguments.
std::string effect(UpgradeID upgrade, std::int64_t level, const Locale& locale) {
    return text(keyOf("upgrade", upgrade, ".effect"), Numbers::effect(upgrade, level), locale);
}

std::string name(EvolutionID evolution) {
    return text(keyOf("evolution", evolution, ".name"));
}

std::string summary(EvolutionID evolution) {
    return text(keyOf("evolution", evolution, ".summary"));
}

std::string name(RuneID rune) {
    return text(keyOf("rune", rune, ".name"));
}

std::string summary(RuneID rune, const Locale& locale) {
    return text(keyOf("rune", rune, ".summary"), Numbers::of(rune), locale);
}

std::string name(AchievementID achievement) {
    return text(keyOf("achievement", achievement, ".name"));
}

std::string summary(AchievementID achievement, const Locale& locale) {
    return text(keyOf("achievement", achievement, ".summary"), achievementNumbers(achievement), locale);
}

std::string name(HeroClass heroClass) {
    return text(keyOf("class", heroClass, ".name"));
}

std::string summary(HeroClass heroClass, const Locale& locale) {
    return text(keyOf("class", heroClass, ".summary"), Numbers::of(heroClass), locale);
}

std::string name(Slot slot) {
    return text(keyOf("slot", slot, ".name"));
}

std::string name(Rarity rarity) {
    return text(keyOf("rarity", rarity, ".name"));
}

std::string itemName(Slot slot, std::int64_t typeIndex) {
    return text(itemKey(slot, typeIndex, ".name"));
}

std::string itemKind(Slot slot, std::int64_t typeIndex) {
    return text(itemKey(slot, typeIndex, ".kind"));
}

std::string itemFlavor(Slot slot, std::int64_t typeIndex) {
    return text(itemKey(slot, typeIndex, ".flavor"));
}

std::string itemName(Slot slot, std::int64_t typeIndex, Rarity rarity) {
    // Both names are looked up first and then passed as text arguments, rarity first, so the
    // stored "item.full" text decides how they are joined.
    return text("item.full", {Argument::text(name(rarity)), Argument::text(itemName(slot, typeIndex))});
}

std::string itemName(const Item& item) {
    return itemName(item.slot, item.typeIndex, item.rarity);
}

std::string name(SpiritID spirit) {
    return text(keyOf("spirit", spirit, ".name"));
}

std::optional<std::string> attack(SpiritID spirit, const Locale& locale) {
    // The same two spirits are listed again in flavor(), so one that gains both texts has to be
    // added in both places. Until then it yields none, not a key.
    if (spirit != SpiritID::emberwisp && spirit != SpiritID::knotling) {
        return std::nullopt;
    }
    return text(keyOf("spirit", spirit, ".attack"), Numbers::of(spirit), locale);
}

std::optional<std::string> flavor(SpiritID spirit) {
    if (spirit != SpiritID::emberwisp && spirit != SpiritID::knotling) {
        return std::nullopt;
    }
    return text(keyOf("spirit", spirit, ".flavor"));
}

std::string name(MonsterKind kind) {
    return text(keyOf("monster", kind, ".name"));
}

std::string flavor(MonsterKind kind) {
    return text(keyOf("monster", kind, ".flavor"));
}

std::optional<std::string> behavior(MonsterKind kind, const Locale& locale) {
    // The traits are compared by value, so giving a kind a trait in the standard rules makes it
    // ask for a ".behavior" text, and its key is shown if the catalog has none.
    if (traits(Rules::standard(), kind) == MonsterTraits{}) {
        return std::nullopt;
    }
    return text(keyOf("monster", kind, ".behavior"), Numbers::of(kind), locale);
}

std::string metIn(MonsterKind kind) {
    return text(keyOf("monster", kind, ".metIn"));
}

std::string name(BossKind boss) {
    return text(keyOf("boss", boss, ".name"));
}

std::optional<std::string> kind(BossKind boss) {
    if (boss == BossKind::bugBoss) {
        return std::nullopt;
    }
    return text(keyOf("boss", boss, ".kind"));
}

std::string currencyName() {
    return text("currency.name");
}

std::string currency(std::int64_t amount, const Locale& locale) {
    return text("currency.count", {Argument::count(amount)}, locale);
}

std::string name(const ImpactSource& source) {
    // The branch is chosen at compile time for each alternative. The two named here have literal
    // keys; the others use a name() overload, so a new alternative needs an overload or a branch.
    return std::visit(
        [](const auto& value) -> std::string {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, impact::BasicAttack>) {
                return text("source.basicAttack.name");
            } else if constexpr (std::is_same_v<T, impact::RunePower>) {
                return text("source.runePower.name");
            } else {
                return name(value);
            }
        },
        static_cast<const ImpactSource::variant&>(source));
}

}  // namespace kestrovan::GameText
