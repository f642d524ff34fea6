/*
 * Checks the models behind the runes, upgrades and class selection views, and the provider that
 * serves their pictures. A snapshot or controller goes in, the models turn it into rows, texts and
 * colours, and requests by index come out through hooks once the index has been checked. Most
 * expected texts are built from the same UIText and GameText calls, so the tests pin which text is
 * chosen and with which numbers, not its wording. The picture tests use the real art folder and,
 * for exact pixel values, a tiny portrait made by hand.
 */
#include "panel/ClassSelectModel.h"
#include "panel/PanelArt.h"
#include "panel/PanelArtProvider.h"
#include "panel/PanelFixtures.h"
#include "panel/PanelStyle.h"
#include "panel/RunesTabModel.h"
#include "panel/UpgradesTabModel.h"

#include "base/Enum.h"
#include "base/Resources.h"
#include "text/GameText.h"
#include "text/UIText.h"

#include <gtest/gtest.h>

#include <QtCore/QVariantMap>

#include <limits>
#include <vector>

namespace kestrovan {
namespace {

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

// Uses the rune's enum value as the row index, so it relies on the rows keeping the enum's order.
QVariantMap row(const RunesTabModel& model, RuneID rune) {
    return model.rows().at(static_cast<qsizetype>(rune)).toMap();
}

TEST(RunesTabModelTest, RebirthBoxAndBuyButtonsFollowTheSnapshot) {
    const GameState game = fixtures::panelGame();
    Snapshot snapshot = fixtures::snapshotOf(game);
    RunesTabModel model;
    model.setSnapshot(snapshot);
    // Fatal, because the body text compared next appears only while a rebirth is open; a locked
    // one shows another text.
    ASSERT_TRUE(model.canRebirth());
    EXPECT_EQ(model.bodyText(), q(UIText::text(UIText::Key::runesRebirthBody,
                                               textArguments(TextArgument::count(20), TextArgument::count(25)))));
    ASSERT_EQ(model.rows().size(), 4);

    // Prices 3, 5, 7 and 11 at levels 0 to 3; four runes buy the first alone.
    struct Case {
        std::int64_t level;
        std::int64_t runes;
        bool affordable;
    };
    // Each pair sits at or just under a price. Level 1 costs 5, so 4 runes fail and 5 are enough;
    // at level 2 the price is 7 and 6 fall short. Having exactly the price counts as affordable.
    const std::vector<Case> cases{{0, 3, true}, {1, 4, false}, {1, 5, true}, {2, 6, false}, {3, 11, true}};
    for (const auto& c : cases) {
        // A fresh copy for each case, so no rune count or level carries over.
        GameState state = game;
        state.runes = c.runes;
        state.runeLevels[RuneID::vigor] = c.level;
        model.setSnapshot(fixtures::snapshotOf(state));
        EXPECT_EQ(row(model, RuneID::vigor)["affordable"].toBool(), c.affordable) << c.level << " " << c.runes;
    }

    // A rune without a price is never affordable; a locked rebirth shows why.
    snapshot.runeCosts.erase(RuneID::insight);
    // With nearly the largest possible number of runes, a lack of funds cannot be the reason:
    // insight is refused for its missing price alone, while might can be bought.
    snapshot.state.runes = std::numeric_limits<std::int64_t>::max() - 1;
    snapshot.canRebirth = false;
    // Set on purpose against the lock: worthIt() must stay false while no rebirth is possible,
    // whatever this flag says.
    snapshot.rebirthWorthNow = true;
    model.setSnapshot(snapshot);
    EXPECT_FALSE(row(model, RuneID::insight)["affordable"].toBool());
    EXPECT_TRUE(row(model, RuneID::might)["affordable"].toBool());
    EXPECT_FALSE(model.worthIt());
    EXPECT_EQ(model.bodyText(), q(UIText::text(UIText::Key::runesLocked)));

    int rebirths = 0;
    std::vector<RuneID> bought;
    model.rebirth = [&] { ++rebirths; };
    model.buy = [&](RuneID rune) { bought.push_back(rune); };
    model.requestRebirth();  // locked: nothing
    // Index 2 is insight, which is not affordable here, and the request is still passed on.
    // requestBuy turns away an index that is no rune, not one that is too dear.
    model.requestBuy(2);
    model.requestBuy(9);  // not a rune
    EXPECT_EQ(rebirths, 0);
    EXPECT_EQ(bought, std::vector<RuneID>{RuneID::insight});
}

// Runes are the game's currency: what a rebirth pays, the runes owned and
// every price are texts of the currency.
TEST(RunesTabModelTest, RuneAmountsAreCountedInRunes) {
    Snapshot snapshot = fixtures::snapshotOf(fixtures::panelGame());
    RunesTabModel model;
    struct Case {
        std::int64_t pay;
        std::int64_t owned;
    };
    // The amounts include 0 and 1, where the wording of a count may differ from the plural.
    for (const Case& c : std::vector<Case>{{15, 1}, {1, 3}, {0, 0}}) {
        snapshot.runesForRebirth = c.pay;
        snapshot.state.runes = c.owned;
        model.setSnapshot(snapshot);
        EXPECT_EQ(model.payText(), q("+" + GameText::currency(c.pay)));
        EXPECT_EQ(model.runesText(), q(GameText::currency(c.owned)));
        for (RuneID rune : allCases<RuneID>()) {
            // Compared with the snapshot's own costs, so this holds for whatever prices the
            // fixture has.
            EXPECT_EQ(row(model, rune)["price"], q(GameText::currency(snapshot.runeCosts.at(rune))));
        }
    }
}

// Just after a rebirth the game still allows another that pays nothing: it
// is offered all the same, since only a rebirth changes the hero's class.
TEST(RunesTabModelTest, ARebirthIsOfferedWheneverItIsOpenEvenForNoRune) {
    Snapshot snapshot = fixtures::snapshotOf(fixtures::panelGame());
    RunesTabModel model;
    int rebirths = 0;
    model.rebirth = [&] { ++rebirths; };
    struct Case {
        bool open;
        std::int64_t pays;
        int rebirths;
    };
    // The first case is the one that matters: open but paying 0, it still goes through. Only the
    // lock in the last case stops the request.
    for (const Case& c : std::vector<Case>{{true, 0, 1}, {true, 1, 1}, {false, 0, 0}}) {
        rebirths = 0;
        snapshot.canRebirth = c.open;
        snapshot.runesForRebirth = c.pays;
        model.setSnapshot(snapshot);
        model.requestRebirth();
        EXPECT_EQ(model.canRebirth(), c.open) << c.pays;
        EXPECT_EQ(rebirths, c.rebirths) << c.open << " " << c.pays;
        // The plus sign stays even when the payment is 0.
        EXPECT_EQ(model.payText(), q("+" + GameText::currency(c.pays)));
    }
}

TEST(UpgradesTabModelTest, HeaderFootersColoursAndTheShownEntry) {
    GameState game = fixtures::panelGame();
    UpgradesTabModel model;
    // The second argument is the choice to show. The fixture's hero owns smite, so its card can be
    // found among the owned entries further down.
    model.setSnapshot(fixtures::snapshotOf(game), Choice(choice::Upgrade{UpgradeID::smite}));
    EXPECT_EQ(model.header(),
              q(UIText::text(UIText::Key::upgradesChooseWaiting, textArguments(TextArgument::count(2)))));

    // Overclock owned at 3 (a general upgrade), sanctuary new (the cleric's),
    // race condition an evolution.
    ASSERT_EQ(model.offers().size(), 3);
    const auto offer = [&](int i) { return model.offers().at(i).toMap(); };
    // The footer names the level the card would give, not the one held: owned at 3, it says 4.
    EXPECT_EQ(offer(0)["footer"].toString(),
              q(UIText::text(UIText::Key::upgradesCardLevel,
                             textArguments(TextArgument::text(UIText::text(UIText::Key::upgradesGeneral)),
                                           TextArgument::count(4)))));
    EXPECT_EQ(offer(0)["color"].value<QColor>(), PanelStyle::cyan());
    // The footer uses the class name in lower case. Going through QString lowers letters outside
    // ASCII too.
    const std::string cleric = q(GameText::name(HeroClass::cleric)).toLower().toStdString();
    EXPECT_EQ(offer(1)["footer"].toString(),
              q(UIText::text(UIText::Key::upgradesCardNew, textArguments(TextArgument::text(cleric)))));
    EXPECT_EQ(offer(1)["color"].value<QColor>(), PanelStyle::pink());
    EXPECT_EQ(offer(2)["footer"].toString(), q(UIText::text(UIText::Key::upgradesEvolution)));
    EXPECT_EQ(offer(2)["color"].value<QColor>(), PanelStyle::yellow());

    // Owned: upgrades in catalogue order with pips, then the evolution without.
    const auto owned = model.owned();
    ASSERT_EQ(owned.size(), 7);
    // Only the ends of the list are checked: the first entry has a level, and the last, an
    // evolution, has none.
    EXPECT_TRUE(owned.front().toMap()["hasLevel"].toBool());
    EXPECT_FALSE(owned.back().toMap()["hasLevel"].toBool());
    // Must hold before the value is used as an index, since -1 means that no owned entry is shown.
    ASSERT_GE(model.shownHovered(), 0);
    EXPECT_EQ(model.hoverCard(model.shownHovered())["title"].toString(), q(GameText::name(UpgradeID::smite)));
    EXPECT_TRUE(model.hoverCard(99).isEmpty());

    // A shown choice that is not owned shows no card; one or no pending offer: "choose one".
    for (std::int64_t pending : {0, 1}) {
        game.run.pendingChoices = pending;
        model.setSnapshot(fixtures::snapshotOf(game), Choice(choice::Upgrade{UpgradeID::lullaby}));
        EXPECT_EQ(model.shownHovered(), -1);
        EXPECT_EQ(model.header(), q(UIText::text(UIText::Key::upgradesChooseOne)));
    }

    std::vector<std::int64_t> chosen;
    model.choose = [&](std::int64_t index) { chosen.push_back(index); };
    // Goes back to the unchanged fixture, with its three offers and no shown choice.
    model.setSnapshot(fixtures::snapshotOf(fixtures::panelGame()));
    model.requestChoice(1);
    // With three offers the last valid index is 2, so 3 is dropped and never reaches the hook.
    model.requestChoice(3);
    EXPECT_EQ(chosen, std::vector<std::int64_t>{1});
    // The name is empty exactly when the snapshot has no next evolution, so this check holds
    // whichever way the fixture is set up.
    EXPECT_EQ(model.nextEvolutionName().isEmpty(), !fixtures::snapshotOf(fixtures::panelGame()).nextEvolution);
}

TEST(ClassSelectModelTest, IntroductionByModeAndCardsInTheSavedLooks) {
    ArtLibrary library(resourceRoot() / "Art");
    PanelArt art(library);
    PanelArtProvider provider(art);
    const GameState game = fixtures::panelGame();
    auto controller = fixtures::controllerOf(game);
    ClassSelectModel rebirth(ClassSelectMode::rebirth, *controller, art, provider);
    EXPECT_TRUE(rebirth.rebirth());
    EXPECT_EQ(
        rebirth.intro(),
        q(UIText::text(
            UIText::Key::classRebirth,
            textArguments(TextArgument::count(20),
                          TextArgument::text("+" + GameText::currency(controller->snapshot()->runesForRebirth))))));
    ASSERT_EQ(rebirth.cards().size(), 5);

    // A new look for the mage changes the mage's card alone.
    const QVariantList before = rebirth.cards();
    controller->setLook({{"robe", "crimson"}, {"hat", "crimson"}}, HeroClass::mage);
    // Asked for again without telling the model about the change: cards() has to pick up the
    // controller's current looks by itself.
    const QVariantList after = rebirth.cards();
    const int mage = static_cast<int>(HeroClass::mage);
    EXPECT_NE(before[mage].toMap()["portrait"], after[mage].toMap()["portrait"]);
    for (int i = 0; i < 5; ++i) {
        if (i != mage) {
            EXPECT_EQ(before[i].toMap()["portrait"], after[i].toMap()["portrait"]) << i;
        }
    }

    // A controller without a saved game, as on the first launch.
    auto fresh = fixtures::controllerOf(std::nullopt);
    ClassSelectModel first(ClassSelectMode::firstLaunch, *fresh, art, provider);
    EXPECT_FALSE(first.rebirth());
    EXPECT_EQ(first.intro(), q(UIText::text(UIText::Key::classFirstLaunch)));
    std::vector<HeroClass> chosen;
    first.choose = [&](HeroClass heroClass) { chosen.push_back(heroClass); };
    // Index 4 is the bard, the last of the five cards. The -1 after it is dropped without a call.
    first.requestChoose(4);
    first.requestChoose(-1);
    EXPECT_EQ(chosen, std::vector<HeroClass>{HeroClass::bard});
}

TEST(PanelArtProviderTest, ServesCropsAndAddsTheGlowAroundThem) {
    ArtLibrary library(resourceRoot() / "Art");
    PanelArt art(library);
    PanelArtProvider provider(art);
    QSize size;
    // The text before the slash selects the kind of picture and the rest names the subject. The
    // provider also writes the picture's size through the pointer.
    const QImage plain = provider.requestImage("portrait/mage", &size, {});
    ASSERT_FALSE(plain.isNull());
    EXPECT_EQ(size, plain.size());
    EXPECT_EQ(plain.size(), QSize(art.portrait("mage").image->width(), art.portrait("mage").image->height()));
    const QImage glowing = provider.requestImage("glow/mage", &size, {});
    // Eight pixels more each way, which is a margin of 4 on every side for the glow.
    EXPECT_EQ(glowing.size(), plain.size() + QSize(8, 8));
    EXPECT_TRUE(provider.requestImage("portrait/mage/7", &size, {}).isNull());  // no such look
    // An unknown subject gives a null image, just like an unknown look.
    EXPECT_TRUE(provider.requestImage("bosshead/nobody", &size, {}).isNull());
    EXPECT_FALSE(provider.requestImage("star", &size, {}).isNull());
    EXPECT_FALSE(provider.requestImage("bust/mage", &size, {}).isNull());
    // Remembering the same look twice must give the same value, not a new one for each call.
    EXPECT_EQ(provider.remember({}), provider.remember({}));

    // The glow is added: where the portrait is transparent and the glow is
    // not, 0.6 + 0.5 of the glow shows; without a glow, the bare crop.
    Portrait made;
    // One opaque red pixel. With a padding of 4 on each side the composite is 1 + 4 + 4 = 9 wide
    // and high, so the pixel lands at (4, 4) and (0, 0) shows glow alone.
    made.image = raster::Image::make(1, 1, {200, 0, 0, 255});
    made.glow = raster::Image::make(9, 9, std::vector<std::uint8_t>(9 * 9 * 4, 40));
    made.glowPadding = 4;
    const QImage composite = glowComposite(made);
    ASSERT_EQ(composite.size(), QSize(9, 9));
    EXPECT_NEAR(composite.pixelColor(0, 0).alpha(), 44, 2);  // 40 x 0.6 + 40 x 0.5
    // The glow is added on top and must not darken the portrait: red was 200 and may only stay or
    // rise.
    EXPECT_GE(composite.pixelColor(4, 4).red(), 200);
    made.glow = nullptr;
    // The padding of 4 is still set, so the corner is empty margin. In a result cut down to one
    // pixel, (0, 0) would be the opaque red one.
    EXPECT_EQ(glowComposite(made).pixelColor(0, 0).alpha(), 0);
}

}  // namespace
}  // namespace kestrovan
