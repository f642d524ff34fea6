/*
 * Checks the game's texts from their keys to the finished sentence, and the numbers that go into
 * them. A key takes its shape from the arguments it will be filled with, so a wrong number or kind
 * of argument shows up as a missing text. The broad test walks the game's ids and only asks that a
 * lookup did not fall back to its key; the narrower ones compare with formats taken from the same
 * catalogue and filled here. Missing texts are provoked with an empty catalogue, and the numbers
 * are compared as argument lists, before any formatting.
 */
#include "text/GameText.h"
#include "text/Numbers.h"

#include <gtest/gtest.h>

namespace kestrovan {
namespace {

using A = TextArgument;
using Args = std::vector<TextArgument>;

// A text that came back as its own key starts with the key's family.
void expectFound(const std::string& text, std::string_view family) {
    // Searching backwards from position 0 is a test for a prefix: 0 means the text begins with the
    // family, npos that it does not. The dot keeps a real text that merely begins with the
    // family's word, "class" say, from counting as missing.
    EXPECT_NE(text.rfind(std::string(family) + ".", 0), 0u) << "missing text: " << text;
    // An empty text would pass the check above, so it is asked for separately.
    EXPECT_FALSE(text.empty());
}

// The key gets a space and a token for each argument, in order; the values themselves never enter
// it.
TEST(GameTextTest, KeysCarryOnePlaceholderPerArgument) {
    // Percentages share the token of texts, since they are filled in already formatted, sign and
    // all.
    EXPECT_EQ(GameText::Key::with("upgrade.stackOverflow.effect", {A::percent(0.1), A::percent(0.2)}),
              "upgrade.stackOverflow.effect %@ %@");
    // The token stands in for 1234, so one catalogue entry serves every count.
    EXPECT_EQ(GameText::Key::with("currency.count", {A::count(1234)}), "currency.count %lld");
    EXPECT_EQ(GameText::Key::with("item.full", {A::text("a"), A::text("b")}), "item.full %@ %@");
    // No arguments, no trailing space: the bare name is the key.
    EXPECT_EQ(GameText::Key::with("class.mage.name", {}), "class.mage.name");
}

TEST(GameTextTest, EveryKeyTheGameAsksForHasAnEnglishText) {
    const Locale en{"en"};
    for (const UpgradeID id : allCases<UpgradeID>()) {
        expectFound(GameText::name(id), "upgrade");
        expectFound(GameText::summary(id, en), "upgrade");
        // The key follows the arguments, so a level that yielded another number or kind of them
        // would ask for a text of its own.
        for (std::int64_t level = 1; level <= 5; ++level) {
            expectFound(GameText::effect(id, level, en), "upgrade");
        }
    }
    for (const EvolutionID id : allCases<EvolutionID>()) {
        expectFound(GameText::name(id), "evolution");
        expectFound(GameText::summary(id), "evolution");
    }
    for (const RuneID id : allCases<RuneID>()) {
        expectFound(GameText::name(id), "rune");
        expectFound(GameText::summary(id, en), "rune");
    }
    for (const AchievementID id : allCases<AchievementID>()) {
        expectFound(GameText::name(id), "achievement");
        expectFound(GameText::summary(id, en), "achievement");
    }
    for (const HeroClass id : allCases<HeroClass>()) {
        expectFound(GameText::name(id), "class");
        expectFound(GameText::summary(id, en), "class");
        // As a source of damage or other impact a class goes by its own name, not by a text of the
        // "source" family like the two at the end.
        expectFound(GameText::name(ImpactSource::heroClass(id)), "class");
    }
    for (const Slot slot : allCases<Slot>()) {
        expectFound(GameText::name(slot), "slot");
        for (std::int64_t type = 0; type < 6; ++type) {
            expectFound(GameText::itemName(slot, type), "item");
            expectFound(GameText::itemKind(slot, type), "item");
            expectFound(GameText::itemFlavor(slot, type), "item");
            // Only the beginning of the whole text is looked at here. A missing item or rarity
            // name put into the full name is caught where those names are checked by themselves.
            for (const Rarity rarity : allCases<Rarity>()) {
                expectFound(GameText::itemName(slot, type, rarity), "item");
            }
        }
    }
    for (const Rarity id : allCases<Rarity>()) {
        expectFound(GameText::name(id), "rarity");
    }
    for (const SpiritID id : allCases<SpiritID>()) {
        expectFound(GameText::name(id), "spirit");
        // Having no attack text is allowed here; one that is there must be found. The same goes
        // for the other optional texts below, and the next test pins some ids that have none.
        if (const auto attack = GameText::attack(id, en)) {
            expectFound(*attack, "spirit");
        }
        if (const auto flavor = GameText::flavor(id)) {
            expectFound(*flavor, "spirit");
        }
    }
    for (const MonsterKind id : allCases<MonsterKind>()) {
        expectFound(GameText::name(id), "monster");
        expectFound(GameText::flavor(id), "monster");
        expectFound(GameText::metIn(id), "monster");
        if (const auto behavior = GameText::behavior(id, en)) {
            expectFound(*behavior, "monster");
        }
    }
    for (const BossKind id : allCases<BossKind>()) {
        expectFound(GameText::name(id), "boss");
        if (const auto kind = GameText::kind(id)) {
            expectFound(*kind, "boss");
        }
    }
    expectFound(GameText::currencyName(), "currency");
    expectFound(GameText::currency(1234, en), "currency");
    expectFound(GameText::name(ImpactSource::basicAttack()), "source");
    expectFound(GameText::name(ImpactSource::runePower()), "source");
}

TEST(GameTextTest, LooksUpTheKeysWithTheirNumbers) {
    const Locale en{"en"};
    const TextCatalog& catalog = GameText::catalog();
    // The format as stored, with its placeholders unfilled.
    const auto stored = [&catalog](const char* key) {
        const std::string* text = catalog.find(key);
        return text != nullptr ? *text : std::string("<none>");
    };
    const auto filled = [&](const char* key, const Args& arguments) {
        return formatText(stored(key), arguments, en).value_or("<bad>");
    };
    EXPECT_EQ(GameText::currency(1234, en), filled("currency.count %lld", {A::count(1234)}));
    // The digits stand together: a grouped "1,234" would fail.
    EXPECT_NE(GameText::currency(1234, en).find("1234"), std::string::npos);
    // The currency is runes, never gold: one rune alone in the singular.
    EXPECT_EQ(GameText::currencyName(), "Runes");
    // Written out in full because find() gives the plural form of a counted text, so `filled`
    // could not produce the singular.
    EXPECT_EQ(GameText::currency(1, en), "1 rune");
    EXPECT_EQ(GameText::currency(0, en), "0 runes");
    EXPECT_EQ(GameText::currency(15, en), "15 runes");
    EXPECT_EQ(GameText::behavior(MonsterKind::rat, en), filled("monster.rat.behavior %lld", {A::count(2)}));
    EXPECT_EQ(GameText::behavior(MonsterKind::yeti, en), stored("monster.yeti.behavior"));
    EXPECT_EQ(GameText::effect(UpgradeID::overclock, 3, en), filled("upgrade.overclock.effect %@", {A::percent(0.24)}));
    EXPECT_EQ(GameText::name(ImpactSource::runePower()), stored("source.runePower.name"));
    // An upgrade as a source borrows the upgrade's own name.
    EXPECT_EQ(GameText::name(ImpactSource::upgrade(UpgradeID::cleave)), GameText::name(UpgradeID::cleave));
    // Type 5 of the amulets is the duck. Its full name is made of two finished texts, the rarity's
    // name and the item's, in that order.
    EXPECT_EQ(GameText::itemName(Item{7, Slot::amulet, 5, Rarity::epic, 3.5}),
              filled("item.full %@ %@", {A::text(GameText::name(Rarity::epic)), A::text(stored("item.duck.name"))}));

    // Having no text is nullopt, not a key or an empty string, which keeps it apart from a text
    // that is missing.
    EXPECT_EQ(GameText::attack(SpiritID::shardpoint, en), std::nullopt);
    EXPECT_EQ(GameText::flavor(SpiritID::wingmate), std::nullopt);
    EXPECT_EQ(GameText::kind(BossKind::bugBoss), std::nullopt);
    EXPECT_EQ(GameText::behavior(MonsterKind::slime, en), std::nullopt);
    EXPECT_EQ(GameText::behavior(MonsterKind::ghost, en), std::nullopt);
    EXPECT_EQ(GameText::monsterKinds().size(), 19u);
}

// The placeholders in a key are filled even when it stands in for its text: "currency.count %lld"
// with 5 comes back as "currency.count 5", so the number is still shown.
TEST(GameTextTest, MissingOrBrokenTextsComeBackAsTheirKeys) {
    const TextCatalog empty;
    EXPECT_EQ(GameText::text(empty, "class.mage.name", {}, Locale{}), "class.mage.name");
    EXPECT_EQ(GameText::text(empty, "currency.count", {A::count(5)}, Locale{}), "currency.count 5");
    EXPECT_EQ(GameText::text(empty, "rune.might.summary", {A::percent(0.04)}, Locale{}), "rune.might.summary 4%");
}

TEST(NumbersTest, ComeFromTheEffectTablesAndTheStandardRules) {
    // Arcane echo at level 4 gives 3 * 0.3 * 0.25 + 0.5 = 0.725, three quarters of the way from
    // 0.5 to the 0.8 of level 5, where the count also rises from 1 to 2. An empty list stands for
    // a text without numbers, whose key then has no placeholder.
    const struct {
        Args actual;
        Args expected;
    } cases[] = {
        {Numbers::effect(UpgradeID::stackOverflow, 1), {A::percent(0.12), A::percent(0.6)}},
        {Numbers::effect(UpgradeID::arcaneEcho, 4), {A::percent(3 * (0.8 - 0.5) * 0.25 + 0.5), A::count(1)}},
        {Numbers::effect(UpgradeID::arcaneEcho, 5), {A::percent(0.8), A::count(2)}},
        {Numbers::effect(UpgradeID::frostNova, 3), {A::count(9)}},
        {Numbers::effect(UpgradeID::battleHymn, 5), {A::percent(0.30), A::percent(0.30)}},
        {Numbers::effect(UpgradeID::evasion, 1), {A::percent(0.04)}},
        {Numbers::effect(UpgradeID::renew, 2), {A::percent(0.04)}},
        {Numbers::of(UpgradeID::breakpoint), {A::count(2)}},
        {Numbers::of(UpgradeID::poisonedBlade), {A::count(5)}},
        {Numbers::of(UpgradeID::hotfix), {A::count(10)}},
        {Numbers::of(UpgradeID::smite), {A::count(6)}},
        {Numbers::of(UpgradeID::cleave), {}},
        {Numbers::of(RuneID::insight), {A::percent(0.03)}},
        {Numbers::of(HeroClass::mage), {A::percent(0.3)}},
        {Numbers::of(HeroClass::rogue), {A::percent(0.15), A::percent(0.5)}},
        {Numbers::of(SpiritID::knotling), {A::count(3), A::count(2), A::percent(0.2)}},
        {Numbers::of(MonsterKind::mushroom), {A::percent(0.33), A::count(3)}},
        {Numbers::of(MonsterKind::cultist), {A::count(6), A::percent(0.06)}},
        {Numbers::of(MonsterKind::yeti), {}},
    };
    // The index counts from 0: "case 1" is arcane echo at level 4.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].actual, cases[i].expected) << "case " << i;
    }
}

}  // namespace
}  // namespace kestrovan
