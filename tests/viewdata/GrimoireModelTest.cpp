/*
 * Pins how the grimoire turns stored discovery keys and awakened spirits into ordered sections of
 * entries, and how entries become tiles and cards. The sections come first: known keys mark
 * entries of fixed lists as discovered, boss keys create entries of their own, and spirits depend
 * on the awakened set. A tile is then addressed by its section and its place within it, and the
 * labels, borders, sprites and card lines are derived from the entry it names. Expected texts come
 * from the UIText and GameText lookups, so the tests pin keys, arguments, order and colours.
 */
#include "viewdata/GrimoireModel.h"

#include "core/Waves.h"
#include "text/GameText.h"
#include "text/UIText.h"
#include "viewdata/PanelModel.h"

#include <gtest/gtest.h>

namespace kestrovan::grimoire_model_test {
namespace {

namespace Key = UIText::Key;
using A = TextArgument;
using Kind = GrimoireSection::Kind;

// Keeps the order of the entries, so the tests can check positions as well as contents.
std::vector<std::string> keys(const GrimoireSection& section) {
    std::vector<std::string> out;
    for (const auto& e : section.entries) {
        out.push_back(e.key);
    }
    return out;
}

// Both sets stand in for saved progress. Leaving out the second means that no spirit has been
// awakened.
std::vector<GrimoireSection> book(std::set<std::string> grimoire, std::set<SpiritID> awakened = {}) {
    return GrimoireModel::sections(grimoire, awakened, Rules::standard());
}

// Fixed lists show all their entries from the start, merely undiscovered. Bosses have no such
// list, so their section is empty, and the spirits section holds just the hint.
TEST(GrimoireModelTest, EmptyBookListsEverythingUndiscovered) {
    const auto sections = book({});
    // Asserted, since the loop and the checks below index all six sections.
    ASSERT_EQ(sections.size(), 6u);
    const Kind kinds[] = {Kind::spirits, Kind::items, Kind::evolutions, Kind::classes, Kind::monsters, Kind::bosses};
    // The 72 items are 3 slots times 6 types times 4 rarities.
    const std::size_t sizes[] = {1, 72, 6, 5, 19, 0};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(sections[i].kind, kinds[i]);
        EXPECT_EQ(sections[i].entries.size(), sizes[i]) << i;
        EXPECT_EQ(sections[i].discovered(), 0) << i;
    }
    EXPECT_EQ(sections[0].entries[0], (GrimoireEntry{"spirit-hint", grimoire::SpiritHint{}, false}));
    EXPECT_EQ(keys(sections[1])[0], "weapon-0-common");
    // Rarity changes fastest, then type, then slot. Four rarities put the next type at index 4,
    // and the last amulet lands at 2 * 24 + 5 * 4 + 3 = 71.
    EXPECT_EQ(keys(sections[1])[3], "weapon-0-legendary");
    EXPECT_EQ(keys(sections[1])[4], "weapon-1-common");
    EXPECT_EQ(keys(sections[1])[71], "amulet-5-legendary");
    EXPECT_EQ(sections[1].entries[71].content,
              (GrimoireContent{grimoire::ItemType{Slot::amulet, 5, Rarity::legendary}}));
    EXPECT_EQ(keys(sections[2]).front(), "evolution-raceCondition");
    EXPECT_EQ(keys(sections[3]).back(), "class-bard");
    EXPECT_EQ(keys(sections[4]).front(), "monster-rat");
    EXPECT_EQ(keys(sections[4]).back(), "monster-cultist");

    // Headers: spirits against all eight; bosses with the count alone.
    EXPECT_EQ(GrimoireModel::header(sections[0]), UIText::text(Key::grimoireSpirits, {A::count(0), A::count(8)}));
    // The total equals the number of entries here, unlike for spirits, where eight are announced
    // while the section lists one hint.
    EXPECT_EQ(GrimoireModel::header(sections[1]), UIText::text(Key::grimoireItems, {A::count(0), A::count(72)}));
    EXPECT_EQ(GrimoireModel::header(sections[5]), UIText::text(Key::grimoireBosses, {A::count(0)}));
}

// Awakened spirits are listed in a fixed order, emberwisp before knotling, and the hint follows
// them while one of these two is still missing. With both awakened the hint disappears.
TEST(GrimoireModelTest, SpiritsOfAgentsWithReadersOnly) {
    const struct {
        std::set<SpiritID> awakened;
        std::vector<std::string> keys;
    } cases[] = {
        {{SpiritID::knotling}, {"spirit-knotling", "spirit-hint"}},
        {{SpiritID::emberwisp}, {"spirit-emberwisp", "spirit-hint"}},
        {{SpiritID::knotling, SpiritID::emberwisp}, {"spirit-emberwisp", "spirit-knotling"}},
        // A spirit without a reader is never shown and keeps the hint.
        {{SpiritID::shardpoint}, {"spirit-hint"}},
    };
    for (const auto& c : cases) {
        // The section is copied out of the returned vector. A reference to the element would
        // dangle, because the vector is gone at the end of this statement.
        const auto spirits = book({}, c.awakened)[0];
        EXPECT_EQ(keys(spirits), c.keys);
        // The comparison yields 1 when the list ends in the hint, which does not count as
        // discovered. For knotling alone that is 2 - 1 = 1, and for shardpoint 1 - 1 = 0.
        EXPECT_EQ(spirits.discovered(), static_cast<std::int64_t>(c.keys.size()) - (c.keys.back() == "spirit-hint"));
    }
    EXPECT_EQ(GrimoireModel::awakener(SpiritID::emberwisp), Agent::claudeCode);
    EXPECT_EQ(GrimoireModel::awakener(SpiritID::knotling), Agent::codex);
    EXPECT_EQ(GrimoireModel::awakener(SpiritID::wingmate), std::nullopt);
}

// A boss key needs the exact lowercase prefix and a whole number after it that fits the stage
// type. A leading zero or a single plus is accepted; empty, lettered, doubly signed, space-trailed
// and overflowing numbers are dropped. The entry's key is rebuilt from the number, so "boss-+5"
// appears as "boss-5".
TEST(GrimoireModelTest, OddBossKeysAndForeignKeys) {
    const auto sections = book({"boss-40", "boss-20", "boss-", "boss-x7", "boss-020", "boss-+5", "boss-+-5", "boss-7 ",
                                "boss-99999999999999999999", "monster-mimic", "monster-roachling", "weapon-6-common",
                                "class-mage", "Boss-30"});
    const auto& bosses = sections[5];
    // boss-020 and boss-20 stay two entries of the same key; tiles are told apart by place.
    EXPECT_EQ(keys(bosses), (std::vector<std::string>{"boss-5", "boss-20", "boss-20", "boss-40"}));
    EXPECT_EQ(bosses.entries[1], bosses.entries[2]);
    EXPECT_EQ(bosses.entries[3].content, (GrimoireContent{grimoire::Boss{40}}));
    // Each boss entry exists because its key was stored, so all four count as discovered.
    EXPECT_EQ(bosses.discovered(), 4);
    // Mimic is the 18th monster; the roachling and the seventh weapon type are not in the book.
    EXPECT_TRUE(sections[4].entries[17].discovered);
    EXPECT_EQ(sections[4].discovered(), 1);
    // Item types run from 0 to 5, so "weapon-6-common" matches no entry and is ignored instead of
    // adding one.
    EXPECT_EQ(sections[1].discovered(), 0);
    EXPECT_EQ(sections[3].discovered(), 1);

    // A card named by a duplicated key opens at its first tile; a hovered tile wins.
    EXPECT_EQ(GrimoireModel::shown(sections, std::nullopt, "boss-20"), (GrimoireTile{5, 1}));
    // The hovered tile is given by place, which is the only way to reach the second of two entries
    // sharing a key.
    EXPECT_EQ(GrimoireModel::shown(sections, GrimoireTile{5, 2}, "boss-20"), (GrimoireTile{5, 2}));
    // Undiscovered entries show no card; the hint does.
    EXPECT_EQ(GrimoireModel::shown(sections, std::nullopt, "class-bard"), std::nullopt);
    EXPECT_EQ(GrimoireModel::shown(sections, std::nullopt, "spirit-hint"), (GrimoireTile{0, 0}));
    // With neither a hovered tile nor a named key there is no card to show.
    EXPECT_EQ(GrimoireModel::shown(sections, std::nullopt, std::nullopt), std::nullopt);
}

// The flag drops spirits, items and evolutions from the front, so positions shift: classes move
// from index 3 to index 0. A tile's section number is therefore tied to the list it was taken
// from.
TEST(GrimoireModelTest, StartingAtClassesLeavesOutTheFirstThreeSections) {
    GameState state(HeroClass::mage, 1);
    state.grimoire.insert("class-mage");
    const auto shown = GrimoireModel::shownSections(state, true);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].kind, Kind::classes);
    EXPECT_EQ(shown[0].discovered(), 1);
    EXPECT_EQ(GrimoireModel::shownSections(state, false).size(), 6u);
    EXPECT_EQ(GrimoireModel::columns, 12);
}

// Goes through one entry of several kinds and checks both its tile and its card. The stage in the
// state matters to item cards, which quote a bonus for the current stage.
TEST(GrimoireModelTest, TilesAndCards) {
    GameState state(HeroClass::warrior, 1);
    state.run.stage = 12;
    // The boss interval. Boss names and sprites are worked out from the stage together with this
    // number, so both must be passed along.
    const std::int64_t every = 20;

    const GrimoireEntry boss{"boss-40", grimoire::Boss{40}, true};
    // Fixes the kind first, so that the name and sprite expectations below rest on a checked boss.
    EXPECT_EQ(Waves::bossKind(40, every), BossKind::oldMossback);
    EXPECT_EQ(GrimoireCell::label(boss, every),
              GameText::name(BossKind::oldMossback) + ", " + UIText::text(Key::grimoireBossStage, {A::count(40)}));
    // The card's title leaves out the stage that the tile's label adds after the comma.
    EXPECT_EQ(GrimoireCard::name(boss, every), GameText::name(BossKind::oldMossback));
    EXPECT_EQ(GrimoireCell::border(boss), PanelTint{PanelColor::pink});
    EXPECT_EQ(GrimoireCell::sprite(boss, every), GrimoireSprite{BossKind::oldMossback});

    const GrimoireEntry hint{"spirit-hint", grimoire::SpiritHint{}, false};
    EXPECT_EQ(GrimoireCell::label(hint, every), "?");
    EXPECT_EQ(GrimoireCard::name(hint, every), "?");
    EXPECT_EQ(GrimoireCard::plainBorder(hint), PanelColor::line);
    EXPECT_EQ(GrimoireCard::color(hint), PanelTint{PanelColor::ink2});
    // The hint stands for no particular spirit, so its sprite is the explicit empty one.
    EXPECT_EQ(GrimoireCell::sprite(hint, every), GrimoireSprite{grimoire_sprite::None{}});
    EXPECT_EQ(GrimoireCard::lines(hint, state, every),
              (std::vector<GrimoireLine>{{UIText::text(Key::grimoireSpiritHint), PanelColor::ink2}}));

    // An undiscovered tile says nothing and is outlined in the gap colour; its card title still names it.
    const GrimoireEntry bard{"class-bard", HeroClass::bard, false};
    EXPECT_EQ(GrimoireCell::label(bard, every), "?");
    EXPECT_EQ(GrimoireCell::border(bard), PanelTint{PanelColor::gap});
    EXPECT_EQ(GrimoireCard::name(bard, every), GameText::name(HeroClass::bard));
    EXPECT_EQ(GrimoireCard::color(bard), PanelTint{HeroClass::bard});
    // Only the hint has a plain border among the entries checked here; for a class the optional is
    // empty even while it is undiscovered.
    EXPECT_EQ(GrimoireCard::plainBorder(bard), std::nullopt);

    // An item's card at stage 12: the bonus of a typical item of that rarity there.
    const GrimoireEntry epic{"armor-2-epic", grimoire::ItemType{Slot::armor, 2, Rarity::epic}, true};
    EXPECT_EQ(GrimoireCell::label(epic, every), GameText::itemName(Slot::armor, 2, Rarity::epic));
    EXPECT_EQ(GrimoireCell::border(epic), PanelTint{Rarity::epic});
    // The portrait is chosen by slot and type alone, so all rarities of an item type share it.
    EXPECT_EQ(GrimoireCell::sprite(epic, every),
              GrimoireSprite{grimoire_sprite::Portrait{Item::typeID(Slot::armor, 2)}});
    const auto itemLines = GrimoireCard::lines(epic, state, every);
    ASSERT_EQ(itemLines.size(), 3u);
    EXPECT_EQ(itemLines[0].color, PanelColor::ink2);
    // The typical power is the rarity's entry times the stage, here the epic entry times 12, and
    // it passes through the same bonus text as a real item's card.
    EXPECT_EQ(
        itemLines[1],
        (GrimoireLine{UIText::text(Key::grimoireAtStage,
                                   {A::text(PanelModel::bonusText(Slot::armor, Rules::standard().rarityPower[2] * 12)),
                                    A::count(12)}),
                      PanelColor::ink3}));
    EXPECT_EQ(itemLines[2], (GrimoireLine{GameText::itemFlavor(Slot::armor, 2), PanelColor::ink3}));

    // Stage 0 counts as stage 1.
    state.run.stage = 0;
    EXPECT_NE(GrimoireCard::lines(epic, state, every)[1].text.find('1'), std::string::npos);

    // Spirits: awakened by its agent, then attack and flavour.
    const GrimoireEntry ember{"spirit-emberwisp", SpiritID::emberwisp, true};
    const auto spiritLines = GrimoireCard::lines(ember, state, every);
    ASSERT_EQ(spiritLines.size(), 3u);
    // The agent's name is itself looked up by key and then inserted as text into the sentence,
    // hence the nested call.
    EXPECT_EQ(spiritLines[0], (GrimoireLine{UIText::text(Key::grimoireAwakenedBy,
                                                         {A::text(UIText::text(Key::spiritsAgent(Agent::claudeCode)))}),
                                            PanelColor::ink2}));
    EXPECT_EQ(spiritLines[1].color, PanelColor::ink2);
    EXPECT_EQ(spiritLines[2].color, PanelColor::ink3);
    EXPECT_EQ(GrimoireCard::color(ember), PanelTint{SpiritID::emberwisp});
}

// The expected number of lines is derived from the optional texts, so the test holds for each kind
// whether or not it has a behaviour or boss text.
TEST(GrimoireModelTest, MonsterAndBossLinesColourByWhatIsPresent) {
    GameState state(HeroClass::warrior, 1);
    for (const MonsterKind m : GameText::monsterKinds()) {
        // The card lines depend on the entry's content, so a bare "monster" serves as the key.
        const auto lines = GrimoireCard::lines({"monster", m, true}, state, 20);
        const bool behaves = GameText::behavior(m).has_value();
        ASSERT_EQ(lines.size(), behaves ? 3u : 2u) << rawValue(m);
        // A behaviour, when there is one, comes first in the stronger ink2. Without it the card
        // opens directly with an ink3 line.
        EXPECT_EQ(lines[0].color, behaves ? PanelColor::ink2 : PanelColor::ink3) << rawValue(m);
        EXPECT_EQ(lines.back(),
                  (GrimoireLine{UIText::text(Key::grimoireMetIn, {A::text(GameText::metIn(m))}), PanelColor::ink3}));
    }
    // Multiples of the interval of 20, so each is a boss stage.
    for (const std::int64_t stage : {20, 40, 60, 80, 100, 120}) {
        const auto lines = GrimoireCard::lines({"boss", grimoire::Boss{stage}, true}, state, 20);
        const bool kinded = GameText::kind(Waves::bossKind(stage, 20)).has_value();
        // Without a kind text the stage line is the only one. Front and back are then the same
        // line, which is why the first colour expected below is ink3.
        ASSERT_EQ(lines.size(), kinded ? 2u : 1u) << stage;
        EXPECT_EQ(lines.front().color, kinded ? PanelColor::ink2 : PanelColor::ink3);
        EXPECT_EQ(lines.back(),
                  (GrimoireLine{UIText::text(Key::grimoireBossStage, {A::count(stage)}), PanelColor::ink3}));
    }
}

}  // namespace
}  // namespace kestrovan::grimoire_model_test
