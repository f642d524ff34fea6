#pragma once

// Short self-cleaning effects: particle bursts, hit reactions, flinches,
// stage flashes, floating numbers and words, coins, marks, streaks and pixel
// sheets. They are drawn as the stage's transient layers among its effects,
// its actors or over its whole layer; they are handed those layers, the
// art library, the layout, the stage's hero and boss, the values of the
// batch it reads and the stage's helpers for art and transient layers. It
// keeps the numbers shown, across batches, to keep new ones apart from them,
// and the places of the batch's numbers by sprite. Main thread only.

#include "hibit/ArtLibrary.h"
#include "hibit/PixelBuffer.h"
#include "hibit/RGBA.h"
#include "layers/Animation.h"
#include "layers/Layer.h"
#include "raster/Image.h"
#include "scene/HiBitLayout.h"
#include "scene/IceArt.h"
#include "scene/SceneCommand.h"
#include "scene/SpriteNode.h"
#include "scene/StageServices.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kestrovan {

class HitEffects {
public:
    using NodeRef = std::shared_ptr<SpriteNode>;
    using NodeID = const SpriteNode*;

    // A one-shot played on a sprite in the current batch.
    struct HitFlash {
        double begin = 0;
        std::string key;
        std::string name;
        friend bool operator==(const HitFlash&, const HitFlash&) = default;
    };

    // A number or word on the stage: the art box it sweeps while it floats and
    // the media times it shows, the sprite it stands for (none for the
    // stage's own texts) and its layer. An actor's sprite box, for the
    // numbers of the others to keep off, is one too.
    struct NumberBox {
        double left = 0;
        double right = 0;
        double bottom = 0;
        double top = 0;
        double from = 0;
        double until = 0;
        NodeID owner = nullptr;
        std::weak_ptr<layers::Layer> layer;
        // Whether it is the heal's plus, which keeps its place by the hero.
        bool plus = false;

        // Whether it shows at some moment of the `seconds` from `begin`.
        bool showsDuring(double begin, double seconds) const { return from < begin + seconds && begin < until; }
        // Whether it stands nearer than `gap` columns to [x, x + width).
        bool nearColumns(double x, double width, double gap) const { return x < right + gap && left < x + width + gap; }
    };

    // What the effects take from the stage; the references outlive them.
    struct Context {
        ArtLibrary& library;
        double scale = 1;
        const HiBitLayout& layout;
        // The stage's whole layer, which a white flash covers.
        const layers::LayerRef& layer;
        const layers::LayerRef& effects;
        const layers::LayerRef& actors;
        const NodeRef& hero;
        const NodeRef& boss;
        // The lowest row a number over a sprite rises from.
        const int& numberBand;
        const bool& reduceMotion;
        const bool& batchHeroDies;
        // Whether the stage keeps a health bar (the strip does, the panel does
        // not): the hero's numbers then keep clear of its place, shown or not,
        // since it may come with the very batch they show in.
        const bool& healthBarKept;
        // Until when the hero's words of the batch show.
        double& heroTextUntil;
        // The one-shots played on each sprite in the batch, replayed when
        // the sprite's attack replaces them.
        std::map<NodeID, std::vector<HitFlash>>& batchHitFlashes;
        // The boss sprites whose own hit frames play instead of a white flash.
        const std::set<std::string>& bossOwnFrames;
        RGBA numberOutline;
        RGBA heroNumberColor;
        // The depth of the sheets drawn behind the spirits.
        double behindSpiritsZ = 0;
        // The stage's image of a key, drawn once and kept.
        stage::IconMaker icon;
        stage::ArtLayerMaker artLayer;
        stage::TransientAdder transient;
        std::function<int()> heroRight;
        // The sprite boxes of the actors on the stage but the given one, in
        // art columns and rows above the ground line: no number covers them.
        std::function<std::vector<NumberBox>(NodeID)> actorsBut;
    };

    explicit HitEffects(Context context) : c_(std::move(context)) {}

    void burst(layers::Point at, RGBA color, double spread, double begin);
    void hitFlash(SpriteNode& node, double begin, bool spirit);
    void hitCue(SpriteNode& node, double begin, double hit);
    void flinch(double begin);
    void whiteFlash(double begin);
    void number(std::int64_t value, NumberStyle style, SpriteNode& over, double begin, bool stagger);
    // Shows an image rising and fading, and keeps the box it sweeps and when
    // among the numbers shown, standing for `owner`.
    void floatImage(const raster::ImageRef& image, double centerX, double bottom, int rise, int steps, double begin,
                    NodeID owner = nullptr);
    // Shows an image rising over the hero from about `centerX`, kept apart
    // from the numbers shown meanwhile and off the other actors; gives when
    // it begins to show.
    double floatOverHero(const raster::ImageRef& image, double centerX, double bottom, int rise, int steps,
                         double begin);
    // Shows the heal's plus rising over the hero from its own place.
    void heroPlus(const raster::ImageRef& image, double centerX, double bottom, int rise, int steps, double begin);
    void mark(const raster::ImageRef& image, const SpriteNode& over, int steps, double begin);
    void coin(double x, double begin);
    void streak(int muzzle, double begin);
    void behindSpirits(const std::vector<std::vector<IceArt::Pixel>>& frames, double begin, double z);
    void overMonsters(const std::vector<std::vector<IceArt::Pixel>>& frames, double begin);

    // The least gap, in art columns, between two numbers shown at once.
    static double digitWidth();
    // The health bar's place, which the hero's numbers keep clear of.
    NumberBox healthBarBox() const;

    // The numbers and words shown or still to show, across batches.
    std::vector<NumberBox>& shownNumbers() { return shownNumbers_; }
    // Forgets the places of the batch's numbers, for a new batch.
    void resetBatch();
    // The hero falls at `fall` and the exchange is over: every number and
    // word born after the fall (or with it, over another actor) is not
    // shown, and the others go out at `at`;
    // so do those the batch floats after this.
    void endFrom(double fall, double at);
    // `owner` leaves the stage from `from` on: its numbers go then, and the
    // batch floats none over it after that.
    void leave(NodeID owner, double from);

    // How many texts of one kind the batches asked for, and how many of them
    // found no free place in time and were not shown.
    struct Placings {
        std::int64_t asked = 0;
        std::int64_t unplaced = 0;
    };
    const Placings& numberPlacings() const { return numberPlacings_; }
    const Placings& plusPlacings() const { return plusPlacings_; }

    std::int64_t burstCount() const { return burstCount_; }
    const std::map<NodeID, std::int64_t>& batchNumbers() const { return batchNumbers_; }
    const std::map<NodeID, double>& batchNumberBegins() const { return batchNumberBegins_; }

private:
    // How a floating image moves: the bottom it starts from and its offset at
    // each step, in art pixels.
    struct FloatPath {
        double bottom = 0;
        std::vector<double> offsets;
    };
    struct Span {
        double lo = 0;
        double hi = 0;
    };

    // Where the hero's numbers and words of a height stand and how far they
    // rise: above the health bar's row when they fit there, else over the
    // hero below it, still.
    std::pair<double, int> heroNumberSpot(double height) const;
    // The rows the stage leaves over a text `height` tall standing from
    // `bottom`, under its top edge's margin.
    double headroom(double bottom, double height) const;
    // A text `height` tall standing from `bottom`, with how far it rises: six
    // rows, or none where the stage leaves it fewer than two; none where the
    // stage's top would cut it.
    std::optional<std::pair<double, int>> risingRow(double bottom, double height) const;
    FloatPath floatPath(double bottom, double height, int rise, int steps) const;
    // The left edge near `left` and the begin from `begin` at which a number
    // over `owner` keeps apart from every number shown meanwhile (and, over
    // the hero, from the health bar the stage keeps) and off every other
    // actor: it moves aside a little, or along its own actor when `along`,
    // or else waits. With an `anchor` it moves aside at most that many
    // columns and otherwise waits.
    // None when no place is free even after the longest wait.
    std::optional<std::pair<double, double>> clearSpot(double left, double width, double height, const FloatPath& path,
                                                       double begin, NodeID owner, bool along,
                                                       std::optional<double> anchor = std::nullopt) const;
    // The rows, with how far to rise, that keep a text over the hero at these
    // columns and times one clear row over or under the heal's pluses it
    // would meet, where the stage has room for it; none when it meets none.
    std::vector<std::pair<double, int>> rowsByPlus(double left, double width, double height, int steps,
                                                   double begin) const;
    // Ends a number or word at `from` (or its begin, when later): it leaves
    // the tree as it leaves sight.
    void putOut(NumberBox& box, double from);

    // Whether a text over `owner` begun then is not to show, the hero having
    // fallen: it is born after the fall, or with it over another actor.
    bool fallsWith(double begin, NodeID owner) const;

    // The hero's fall in the batch, and when its fight's texts go.
    struct Fall {
        double at = 0;
        double end = 0;
    };

    Context c_;
    std::int64_t burstCount_ = 0;
    Placings numberPlacings_;
    Placings plusPlacings_;
    std::vector<NumberBox> shownNumbers_;
    std::map<NodeID, std::int64_t> batchNumbers_;
    std::map<NodeID, Span> batchSpans_;
    std::map<NodeID, double> batchNumberBegins_;
    std::optional<Fall> fall_;
    // The actors leaving in the batch, from when.
    std::map<NodeID, double> leaving_;
};

}  // namespace kestrovan
