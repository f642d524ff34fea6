#pragma once

// The panel's screens drawn headless from fixture games, for the image tests
// and the panel-sheet review tool: each scene is one QML view inside a
// stand-in panel (the panel colour, 10 pt inset, 460 pt wide) at a panel
// scale, grabbed from an offscreen window with the software scene graph.
// Every warning Qt or QML reports while a scene loads and draws is kept with
// its picture.

#include "game/GameController.h"
#include "hibit/ArtLibrary.h"
#include "panel/PanelArt.h"
#include "panel/PanelState.h"
#include "viewdata/PanelModel.h"

#include <QtQuick/QQuickItem>

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtGui/QImage>
#include <QtQml/QQmlEngine>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrovan {

class PanelArtProvider;
class PanelRoot;

// Collects the view engine's warnings of its lifetime.
struct WarningCollectorScope {
    QStringList warnings;
    WarningCollectorScope();
    ~WarningCollectorScope();
};

// A text in the pixel face as the scene laid it out.
struct PixelLabel {
    QString text;
    QString name;  // the item's object name
    // The size in points the view asks for (none for a plain Text), and
    // whether it was stepped down to fit its place.
    double size = 0;
    bool fitted = false;
    // Where the item lies, in window pixels.
    QRectF rect;
    // The face's size and the letters' spacing in device pixels; the lines
    // shown, each one's left edge from the item's, their distance.
    double pixelSize = 0;
    int spacing = 0;
    QStringList lines;
    std::vector<int> offsets;
    int linePixels = 0;
    bool truncated = false;
    // The first line's top below the item's, in device pixels; none when
    // unknown (a plain Text).
    std::optional<int> top;
    // Part of it lies outside the scrolling view it is in (scrolled away).
    bool scrolledAway = false;
};

// A picture (an Image item) as the scene laid it out.
struct SpriteShown {
    QString source;
    // Where it lies, in window pixels, and the picture's own size in pixels.
    QRectF rect;
    QSize pixels;
};

// A plain Text item as the scene laid it out.
struct TextShown {
    QString text;
    // Cut short, or wider than its item.
    bool cut = false;
    // Its height below its lines, in its own points: more height than its
    // lines take, given by a layout that measured it at another width.
    double spare = 0;
};

struct PanelGrab {
    QImage image;
    QStringList warnings;
    // Scene positions (in window pixels) of the named items, by object name.
    std::map<std::string, QRectF> items;
    // With PanelScenes::grabLabels: the visible pixel-face texts, and the
    // picture drawn again with all of them hidden.
    std::vector<PixelLabel> labels;
    QImage withoutLabels;
    // The pictures shown.
    std::vector<SpriteShown> sprites;
    // Every visible named item's place, in window points, by object name
    // (`items` keeps only the last of a name).
    std::multimap<std::string, QRectF> places;
    // The visible plain texts with an object name, by that name.
    std::multimap<std::string, TextShown> texts;
};

class PanelScenes {
public:
    // Makes the headless application first when there is none.
    PanelScenes();
    ~PanelScenes();

    // The scenes by name: "runes", "runes-locked", "class-first", "class-rebirth",
    // "upgrades", "upgrades-hover", "upgrades-empty", "tabbar", "kit",
    // "settings-game", "settings-display", "spirits-none", "spirits-connected",
    // "spirits-reconnect", "spirits-connecting", "history", "history-long",
    // "history-still", "share", "share-menu", "gear", "gear-hover", "gear-empty",
    // "grimoire-classes", "grimoire-hover", "look-locked", "look-bard", and the
    // whole panel in still mode: "battle-fresh", "battle-boss",
    // "battle-stalled", "battle-resting", "battle-minute", "root-runes", "root-first",
    // "root-gear", "root-grimoire", "root-history", "root-spirits",
    // "root-settings", the look editor "root-look" and the share card
    // "root-share"; and "battle-live", the open panel with its live scene.
    static const std::vector<std::string>& names();
    PanelGrab grab(const std::string& scene, double scale);
    // The scene with its pixel-face texts and a second picture without them.
    PanelGrab grabLabels(const std::string& scene, double scale);

    // The share cards of the fixture runs: "card-short", "card-long".
    static const std::vector<std::string>& cardNames();
    QImage card(const std::string& name);

    // The whole panel in still mode on `tab` over a game (none: no game yet),
    // with `rest` seconds banked and the hero resting when `resting`;
    // `prepare` acts on the root before its view is made.
    PanelGrab grabPanel(std::optional<GameState> game, PanelTab tab, double scale, double rest = 0,
                        bool resting = false, bool live = false,
                        const std::function<void(PanelRoot&, PanelState&)>& prepare = {});

    // An act on the whole panel: choosing a tab or a page, opening an overlay.
    using PanelStep = std::function<void(PanelRoot&, PanelState&)>;
    // The whole panel over `game`, open and live at `scale` on Battle, kept
    // in one window while each step acts on it in turn, as a player's clicks
    // would: a grab after each step (none: the panel as it opens), with the
    // warnings printed since the step before.
    std::vector<PanelGrab> tourPanel(std::optional<GameState> game, double scale, const std::vector<PanelStep>& steps);

private:
    std::vector<PanelGrab> panelGrabs(std::optional<GameState> game, PanelTab tab, double scale, double rest,
                                      bool resting, bool live, const PanelStep& prepare,
                                      const std::vector<PanelStep>& steps);
    PanelGrab grabSettings(const std::string& scene, double scale);
    PanelGrab grabSpirits(const std::string& scene, double scale);
    // Lays `item` out in an offscreen window and grabs it.
    PanelGrab grabItem(QQuickItem* item, WarningCollectorScope& warnings);
    // Lays `item` out in an offscreen window and grabs it after each step
    // (none: as it is), keeping the window between them.
    std::vector<PanelGrab> grabItem(QQuickItem* item, WarningCollectorScope& warnings,
                                    const std::vector<std::function<void()>>& steps);
    // `view` (a type of the panel's module) with the QML `content` inside its braces.
    PanelGrab render(const QString& view, const QString& content, QObject* model, double scale,
                     double contentHeight = 0);

    std::unique_ptr<ArtLibrary> library_;
    std::unique_ptr<PanelArt> art_;
    std::unique_ptr<QQmlEngine> engine_;
    PanelArtProvider* provider_ = nullptr;  // owned by the engine
    std::vector<std::unique_ptr<GameController>> controllers_;
    std::vector<std::unique_ptr<PanelState>> panels_;
    bool withLabels_ = false;
};

}  // namespace kestrovan
