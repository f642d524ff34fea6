/*
 * Tests the panel's look overlay and its gear, grimoire and upgrades tabs at three levels. Some
 * tests call a model directly with a snapshot and read back its cards and rows; others measure
 * colours and rectangles in grabbed images of whole scenes; the last group loads a tab into an
 * offscreen window and moves a simulated pointer over it. In the live tests the model must get its
 * first snapshot before the tab is built, and events must be processed after a change before the
 * view is read.
 */
#include "panel/GearLookItems.h"
#include "panel/GearTabModel.h"
#include "panel/GrimoireTabModel.h"
#include "panel/LookOverlayModel.h"
#include "panel/PanelArtProvider.h"
#include "panel/PanelFixtures.h"
#include "panel/PanelLayout.h"
#include "panel/PanelQml.h"
#include "panel/PanelScenes.h"
#include "panel/PanelState.h"
#include "panel/PanelStyle.h"
#include "panel/PanelTestSupport.h"
#include "panel/UpgradesTabModel.h"
#include "platform/Clocks.h"

#include "base/Resources.h"
#include "hibit/ColorRegion.h"
#include "hibit/HeroLook.h"
#include "viewdata/LookModel.h"

#include <gtest/gtest.h>

#include <QtGui/QFontMetricsF>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <algorithm>
#include <cmath>

namespace kestrovan {
namespace {

// Built at the first call and kept for the rest of the run, so the tests that measure grabs share
// one set of scenes.
PanelScenes& viewScenes() {
    static PanelScenes made;
    return made;
}

// Compares red, green and blue one by one and ignores alpha. A difference equal to the tolerance
// still counts as close.
bool closeTo(const QColor& a, const QColor& b, int tolerance = 8) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// A controller over a prepared game, with the art and panel state an overlay model needs. The
// redraw callback holds the fixture's address, so a fixture must stay where it was made. Declare
// it before the models and previews that use it, so that they are destroyed first.
struct LookFixture {
    std::unique_ptr<GameController> controller;
    ArtLibrary library{resourceRoot() / "Art"};
    PanelState panel{PanelTab::gear};
    int heroRedraws = 0;

    LookFixture() {
        testing::guiApplication();
        GameState state = fixtures::gearGame();
        // One boss beaten is short of the five that "boss-crimson" asks for, so that colour stays
        // locked in these tests.
        state.bossesDefeatedTotal = 1;
        controller = fixtures::controllerOf(state);
        controller->setOnAppearanceChange([this] { ++heroRedraws; });
    }
    // Points at the engine's own state and not at a copy, so a call made after a pick sees the
    // state as it is then.
    const GameState* state() const { return &controller->engine()->state; }
};

TEST(LookOverlayTest, APickReachesTheControllerAndThePreviewShowsTheNewColours) {
    LookFixture f;
    LookOverlayModel model(HeroClass::warrior, *f.controller, f.library, f.panel, monotonicSeconds);
    LookStageView preview;
    preview.setModel(&model);
    ASSERT_NE(preview.stage(), nullptr);
    const auto node = preview.stage()->hero();

    const ColorRegion cloth = Regions::of(HeroClass::warrior).front();
    // Worked out before the pick, because it starts from the appearance the controller holds at
    // that moment.
    const auto expected = LookModel::picking("cyan", cloth, HeroClass::warrior, f.controller->appearance(), f.state());
    ASSERT_TRUE(expected);
    model.pick(0, "cyan");
    EXPECT_EQ(f.controller->appearance().at("warrior"), *expected);
    EXPECT_EQ(f.heroRedraws, 1);
    const ArtRemap remap = HeroLook::remap(HeroClass::warrior, f.controller->appearance(), f.state());
    EXPECT_EQ(model.remap(), remap);
    // The same node, baked again in the new colours.
    EXPECT_EQ(preview.stage()->hero(), node);
    EXPECT_EQ(node->remap(), remap);
    EXPECT_FALSE(model.isDefault());

    // A colour already chosen, a locked one and one the row does not offer change nothing.
    for (const char* id : {"cyan", "boss-crimson", "copper", "no-such-colour"}) {
        model.pick(0, id);
        EXPECT_EQ(f.heroRedraws, 1) << id;
    }
    // A row past the end is ignored just like an unknown colour.
    model.pick(99, "cyan");
    EXPECT_EQ(f.heroRedraws, 1);

    model.resetLook();
    EXPECT_TRUE(model.isDefault());
    EXPECT_EQ(preview.stage()->hero()->remap(), model.remap());
}

TEST(LookOverlayTest, ThePreviewRunsOnlyWhileThePanelIsOpenAndVisible) {
    LookFixture f;
    LookOverlayModel model(HeroClass::mage, *f.controller, f.library, f.panel, monotonicSeconds);
    LookStageView preview;
    preview.setModel(&model);
    // The test passes the running state on from model to preview itself. With the preview as
    // context object, the connection ends when the preview is destroyed.
    QObject::connect(&model, &LookOverlayModel::runningChanged, &preview, [&] { preview.setRunning(model.running()); });
    // Looks for the loop animation on the hero's body, so it shows real playing and not just a
    // flag. It needs a live stage and must not be called once still mode has dropped it.
    const auto playing = [&] { return preview.stage()->hero()->body()->animation("loop") != nullptr; };

    f.panel.setIsOpen(true);
    // Opening the panel is not enough while its window is hidden; both conditions have to hold.
    EXPECT_FALSE(playing());
    f.panel.setWindowVisible(true);
    EXPECT_TRUE(playing());
    f.panel.setWindowVisible(false);
    EXPECT_FALSE(playing());
    EXPECT_FALSE(preview.stage()->running());

    // Still mode keeps no live stage.
    preview.setStill(true);
    EXPECT_EQ(preview.stage(), nullptr);
}

TEST(LookOverlayTest, TheInfoLineNamesTheHoveredColourAndItsLock) {
    LookFixture f;
    LookOverlayModel model(HeroClass::warrior, *f.controller, f.library, f.panel, monotonicSeconds);
    const QVariantMap locked = model.infoLine("boss-crimson");
    EXPECT_TRUE(locked["text"].toString().contains(
        QString::fromStdString(LookModel::lockText(ColorUnlock::bossesDefeated(5)))));
    // A locked colour's line is yellow, while that of a colour free to pick has the ordinary
    // secondary ink.
    EXPECT_EQ(locked["color"].value<QColor>(), PanelStyle::yellow());
    EXPECT_EQ(model.infoLine("cyan")["color"].value<QColor>(), PanelStyle::ink2());
    // The selected swatch keeps its cyan outline under the pointer.
    const QVariantList swatches = model.rows().front().toMap()["swatches"].toList();
    for (int i = 0; i < swatches.size(); ++i) {
        const QVariantMap swatch = swatches[i].toMap();
        if (swatch["selected"].toBool()) {
            // Passing the swatch's own id as the hovered one puts the pointer on it, the case in
            // which a hover outline could replace the selected one.
            EXPECT_EQ(model.swatchBorder(0, i, swatch["id"].toString()), PanelStyle::cyan());
        }
    }
}

TEST(GearTabTest, ClicksEquipTheItemAtTheCellAndEmptyEntriesDoNothing) {
    testing::guiApplication();
    const GameState game = fixtures::gearGame();
    GearTabModel model;
    std::vector<std::int64_t> equipped;
    model.equip = [&](std::int64_t id) { equipped.push_back(id); };
    model.setSnapshot(fixtures::snapshotOf(game));

    // Cells count from 0 and the fixture fills 20 of them, so 3 is a real item, 20 is the first
    // cell past the end and -1 lies before the start. Only the first may reach the callback, which
    // gets the item's id and not its cell number.
    model.requestEquip(3);
    model.requestEquip(20);
    model.requestEquip(-1);
    EXPECT_EQ(equipped, std::vector<std::int64_t>{game.run.backpack[3].id});

    EXPECT_TRUE(model.hoverCard("slot:2").isEmpty());  // the empty amulet slot
    EXPECT_EQ(model.hoverCard("slot:0")["lines"].toList().size(), 2);
    EXPECT_EQ(model.hoverCard("backpack:3")["lines"].toList().size(), 4);
    // Keys that lead to no entry: an index too high or negative, a slot number without a card, a
    // kind without an index, an unknown kind and an empty key. They give an empty card.
    for (const char* key : {"backpack:20", "backpack:-1", "slot:3", "slot", "shelf:1", ""}) {
        EXPECT_TRUE(model.hoverCard(key).isEmpty()) << key;
    }
}

TEST(GearTabTest, TheBadgeMarksBetterItemsAndTheCardSitsWhereThePlacementRuleSays) {
    const GameState game = fixtures::gearGame();
    const Snapshot snapshot = fixtures::snapshotOf(game);
    for (double scale : {1.0, 1.5}) {
        const PanelGrab plain = viewScenes().grab("gear", scale);
        for (int i = 0; i < 20; ++i) {
            const QRectF cell = plain.items.at("gear-backpack:" + std::to_string(i));
            // The middle of the badge, 3 pt in from the top-right corner.
            const QColor badge = plain.image.pixelColor(static_cast<int>(cell.right() - 7 * scale),
                                                        static_cast<int>(cell.top() + 7 * scale));
            // The flags hold item ids, so the cell number is first turned into the id of the item
            // lying there.
            const bool flagged = snapshot.upgradeFlags.contains(game.run.backpack[static_cast<std::size_t>(i)].id);
            // Compares both ways: a flagged item must show the badge colour and an unflagged one
            // must not.
            EXPECT_EQ(closeTo(badge, PanelStyle::upgrade()), flagged)
                << i << "@" << scale << " " << badge.name().toStdString();
        }
        const PanelGrab grab = viewScenes().grab("gear-hover", scale);
        // The card of backpack cell 2, in tab coordinates (the tab sits 10 pt in).
        const auto toTab = [&](const QRectF& r) {
            return PanelRect{r.x() / scale - 10, r.y() / scale - 10, r.width() / scale, r.height() / scale};
        };
        const PanelRect cell = toTab(grab.items.at("gear-backpack:2"));
        const PanelRect card = toTab(grab.items.at("gearHoverCard"));
        // The first slot marks the tab's top left corner. The height is that of the image less 10
        // points above and below, so 30 pixels at scale 1.5.
        const PanelRect tab = toTab(
            QRectF(grab.items.at("gear-slot:0").topLeft(), QSizeF(440 * scale, grab.image.height() - 20 * scale)));
        const Point centre = cardCenter(cell, {card.width, card.height}, {0, 0, 440, tab.height});
        // The rule is computed in points but the card is measured from laid out items, so a point
        // of rounding is allowed.
        EXPECT_NEAR(card.x + card.width / 2, centre.x, 1) << scale;
        EXPECT_NEAR(card.y + card.height / 2, centre.y, 1) << scale;
        EXPECT_EQ(card.width, 248);
    }
}

// The hint beside the backpack's label is too long for one line in the tab:
// it wraps inside the tab instead of losing its end.
TEST(GearTabTest, TheBackpackHintShowsWhole) {
    for (double scale : {1.0, 1.5}) {
        const PanelGrab grab = viewScenes().grab("gear", scale);
        const QRectF hint = grab.items.at("gearHint");
        const QRectF firstCell = grab.items.at("gear-backpack:0");
        const QRectF lastCell = grab.items.at("gear-backpack:9");
        EXPECT_LE(hint.right(), lastCell.right() + 1) << scale;
        EXPECT_LT(hint.bottom(), firstCell.top()) << scale;
        const QFontMetricsF metrics(PanelStyle::text(16));
        // The fewest lines the text can take: its length on one line over the width it has,
        // rounded up. A text 500 long in a width of 300 needs 2. Breaking between words can only
        // add lines, so the height is checked as a lower bound. The font is measured in points,
        // hence the division by the scale.
        const double lines =
            std::ceil(metrics.horizontalAdvance(PanelText::ui("ui.gear.hint")) / (hint.width() / scale));
        EXPECT_GE(hint.height() / scale, lines * metrics.height() - 1) << scale;
    }
}

TEST(GrimoireTabTest, OddBossKeysStayTwoTilesAndOnlyTheHintOpensSpirits) {
    testing::guiApplication();
    ArtLibrary library{resourceRoot() / "Art"};
    PanelArt art(library);
    PanelArtProvider provider(art);
    GameState game = Engine::newGame(HeroClass::bard, 3).state;
    // Two different strings for the same boss number. The book keeps both, so the tiles need names
    // of their own and cannot be told apart by the number.
    game.grimoire.insert("boss-20");
    game.grimoire.insert("boss-020");
    GrimoireTabModel model(provider);
    int spirits = 0;
    model.openSpirits = [&] { ++spirits; };
    model.setSnapshot(fixtures::snapshotOf(game), {}, false, std::string("boss-20"));

    const QVariantMap bosses = model.sections().back().toMap();
    const QVariantList tiles = bosses["tiles"].toList();
    ASSERT_EQ(tiles.size(), 2);
    EXPECT_NE(tiles[0].toMap()["tile"], tiles[1].toMap()["tile"]);
    EXPECT_FALSE(model.hoverCard(tiles[0].toMap()["tile"].toString()).isEmpty());
    EXPECT_FALSE(model.hoverCard(tiles[1].toMap()["tile"].toString()).isEmpty());
    // Both tiles carry the stage's key; the one named without the pointer is the first.
    EXPECT_EQ(model.shownHovered(), tiles[0].toMap()["tile"].toString());

    // The spirit hint is the first tile of a fresh book; an item tile is not.
    model.activate("1:0");
    model.activate("9:9");
    EXPECT_EQ(spirits, 0);
    model.activate("0:0");
    EXPECT_EQ(spirits, 1);
    const QVariantMap hint = model.hoverCard("0:0");
    EXPECT_EQ(hint["title"], "?");
    EXPECT_EQ(hint["border"].value<QColor>(), PanelStyle::line());
    EXPECT_TRUE(model.hoverCard("1:0").isEmpty());  // an undiscovered item
}

}  // namespace
}  // namespace kestrovan

namespace kestrovan {
namespace {

// A tab (`type`, 440 wide, over `model`, with the QML `settings`) live in an
// offscreen window as tall as the tab, for pointer tests.
struct LiveTab {
    // Members are built in the order they are declared, so the application exists before the
    // engine and the window that need it.
    QGuiApplication& application = testing::guiApplication();
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    // Owned by this struct through its destructor. Giving it a parent item below only places it in
    // the window's visual tree and does not hand over ownership.
    QQuickItem* tab = nullptr;

    // `provider` (owned by the engine from then on), else one over the shipped art.
    LiveTab(const QString& type, QObject* model, PanelArtProvider* provider = nullptr, const QString& settings = {}) {
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        if (provider == nullptr) {
            // The item icons come from the shipped art.
            static ArtLibrary library{resourceRoot() / "Art"};
            static PanelArt art(library);
            provider = new PanelArtProvider(art);
        }
        engine.addImageProvider(QString::fromLatin1(PanelArtProvider::name), provider);
        QQmlComponent component(&engine);
        // The tab is declared in a line of QML text. The address only serves as the base for
        // relative names and in messages; no file has to exist there.
        component.setData(
            ("import QtQuick\nimport Kestrovan.Panel\n" + type + " { width: 440; " + settings + " }").toUtf8(),
            QUrl(QStringLiteral("qrc:/tab-live/host.qml")));
        // The model goes in as an initial property, so the tab's bindings find it from the start
        // and do not first run without one.
        tab = qobject_cast<QQuickItem*>(component.createWithInitialProperties({{"model", QVariant::fromValue(model)}}));
        window = std::make_unique<QQuickWindow>();
        tab->setParentItem(window->contentItem());
        // Has to wait until the tab exists, because the window takes its height from it.
        window->resize(440, static_cast<int>(tab->height()));
        window->show();
        QCoreApplication::processEvents();
    }
    // Runs before the members are destroyed, so the tab goes while its window and engine still
    // exist.
    ~LiveTab() { delete tab; }

    // Finds an item by its object name and returns its middle in window coordinates, ready for
    // moveTo. The quick search through object children comes first, then a walk over the visual
    // tree. An unknown name gives (-1, -1), a point outside the window.
    QPoint centreOf(const std::string& name) const {
        auto* item = tab->findChild<QQuickItem*>(QString::fromStdString(name));
        if (item == nullptr) {
            // Repeater items have no object parent: search the visual tree.
            std::vector<QQuickItem*> pending{tab};
            while (!pending.empty() && item == nullptr) {
                // Takes the newest entry first, so the walk goes deep before wide and needs no
                // recursion.
                QQuickItem* next = pending.back();
                pending.pop_back();
                if (next->objectName() == QString::fromStdString(name)) {
                    item = next;
                }
                const auto children = next->childItems();
                pending.insert(pending.end(), children.begin(), children.end());
            }
        }
        return item == nullptr ? QPoint(-1, -1)
                               : item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }
    void moveTo(QPoint at) {
        QTest::mouseMove(window.get(), at);
        // Lets the hover change reach the bindings, so that hovered() and shown() can be read
        // right after the move.
        QCoreApplication::processEvents();
    }
    QString hovered() const { return tab->property("hovered").toString(); }
    QString shown() const { return tab->property("shown").toString(); }
};

// Upgrades picked one after another redraw the owned entries and their level
// lights without a warning from the views (the test program fails on any).
TEST(UpgradesTabTest, PickingUpgradesRedrawsTheEntriesQuietly) {
    testing::guiApplication();
    GameState game = fixtures::panelGame();
    UpgradesTabModel model;
    model.setSnapshot(fixtures::snapshotOf(game));
    LiveTab live(QStringLiteral("UpgradesTab"), &model);
    for (const UpgradeID picked : {UpgradeID::overclock, UpgradeID::firewall}) {
        ++game.run.upgradeLevels[picked];
        // Publishes a snapshot and processes events for each pick, so the view redraws twice and
        // not once for both changes together.
        model.setSnapshot(fixtures::snapshotOf(game));
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(model.owned().size(), 7);
}

TEST(GearTabTest, MovingStraightFromCellToCellShowsTheSecondCellsCard) {
    testing::guiApplication();
    GearTabModel model;
    // The second argument is the entry the panel itself has chosen, the one shown while the
    // pointer is over nothing.
    model.setSnapshot(fixtures::snapshotOf(fixtures::gearGame()), GearHover::slot(Slot::weapon));
    LiveTab live(QStringLiteral("GearTab"), &model);
    // Over no entry the panel's chosen entry shows.
    EXPECT_EQ(live.shown(), "slot:0");
    live.moveTo(live.centreOf("gear-backpack:0"));
    EXPECT_EQ(live.hovered(), "backpack:0");
    live.moveTo(live.centreOf("gear-backpack:1"));
    EXPECT_EQ(live.hovered(), "backpack:1");
    live.moveTo(live.centreOf("gear-backpack:11"));
    EXPECT_EQ(live.hovered(), "backpack:11");
    // Back over nothing: the chosen entry again.
    live.moveTo(live.centreOf("forgeButton"));
    EXPECT_EQ(live.hovered(), "");
    EXPECT_EQ(live.shown(), "slot:0");
}

// Equipping the item under the pointer moves the next item up into its cell:
// the card shows that item at once, and empty cells and the forge row show
// none, without another entry having to be hovered first.
TEST(GearTabTest, TheCardFollowsWhatIsUnderThePointerAfterAnEquip) {
    testing::guiApplication();
    GameState game = fixtures::gearGame();
    GearTabModel model;
    model.setSnapshot(fixtures::snapshotOf(game));
    // Plays the controller's part inside the click: moves the item to its slot, takes it out of
    // the backpack and publishes the result. The item is copied before the erase, which makes the
    // iterator invalid.
    model.equip = [&](std::int64_t id) {
        const auto found = std::find_if(game.run.backpack.begin(), game.run.backpack.end(),
                                        [id](const Item& item) { return item.id == id; });
        ASSERT_NE(found, game.run.backpack.end());
        game.run.equipment.set(found->slot, *found);
        game.run.backpack.erase(found);
        model.setSnapshot(fixtures::snapshotOf(game));
    };
    LiveTab live(QStringLiteral("GearTab"), &model);
    auto* card = live.tab->findChild<QQuickItem*>(QStringLiteral("gearHoverCard"));
    ASSERT_NE(card, nullptr);
    // A hidden card reads as an empty title, so one comparison covers both whether a card shows
    // and what it says.
    const auto title = [card] { return card->isVisible() ? card->property("title").toString().toStdString() : ""; };
    // Asks the model at the time of the call, so after an equip it names the item that has moved
    // into the cell.
    const auto nameAt = [&](std::size_t position) {
        return model.hoverCard(QStringLiteral("backpack:%1").arg(position))["title"].toString().toStdString();
    };

    // The third item is the first amulet, for the empty amulet slot.
    const QPoint third = live.centreOf("gear-backpack:2");
    live.moveTo(third);
    const std::string before = title();
    ASSERT_FALSE(before.empty());
    // The pointer stays where it is after the click, so a new title can come only from the new
    // snapshot and not from another hover.
    QTest::mouseClick(live.window.get(), Qt::LeftButton, {}, third);
    QCoreApplication::processEvents();
    ASSERT_EQ(game.run.backpack.size(), 19u);
    EXPECT_EQ(title(), nameAt(2));
    EXPECT_NE(title(), before);

    // With 19 items left, cells 0 to 18 are filled and 19 is the first empty one.
    for (const char* empty : {"gear-backpack:19", "forgeButton"}) {
        live.moveTo(live.centreOf(empty));
        EXPECT_EQ(title(), "") << empty;
    }
    live.moveTo(live.centreOf("gear-backpack:4"));
    EXPECT_EQ(title(), nameAt(4));
}

// Two tiles of one key (a hand-edited save's "boss-20" and "boss-020"): the
// pointer moving from one to the other keeps the second's card, and leaving
// clears it.
TEST(GrimoireTabTest, TilesOfOneKeyKeepTheirOwnHover) {
    testing::guiApplication();
    ArtLibrary library{resourceRoot() / "Art"};
    PanelArt art(library);
    // The model uses the same provider that the engine will own. The art and the library are
    // declared before the live tab, so they outlast the engine that frees the provider.
    auto* provider = new PanelArtProvider(art);  // owned by the engine
    GameState game = Engine::newGame(HeroClass::bard, 3).state;
    game.grimoire.insert("boss-20");
    game.grimoire.insert("boss-020");
    GrimoireTabModel model(*provider);
    model.setSnapshot(fixtures::snapshotOf(game), {}, false);
    const QVariantList tiles = model.sections().back().toMap()["tiles"].toList();
    ASSERT_EQ(tiles.size(), 2);
    const std::string first = tiles[0].toMap()["tile"].toString().toStdString();
    const std::string second = tiles[1].toMap()["tile"].toString().toStdString();

    LiveTab live(QStringLiteral("GrimoireTab"), &model, provider, QStringLiteral("scrolls: false"));
    // Tries both directions, since a hover kept by key could seem right one way and still let the
    // tile being left clear the card of the tile just entered.
    for (const auto& [from, to] : {std::pair(first, second), std::pair(second, first)}) {
        live.moveTo(live.centreOf("grimoire-" + from));
        EXPECT_EQ(live.hovered().toStdString(), from);
        live.moveTo(live.centreOf("grimoire-" + to));
        EXPECT_EQ(live.hovered().toStdString(), to) << "from " << from;
    }
    // A point at the right edge near the top, over no tile, so the hover has to end without
    // another tile taking it.
    live.moveTo(QPoint(439, 5));
    EXPECT_EQ(live.hovered(), "");
}

}  // namespace
}  // namespace kestrovan
