#pragma once

// The spirits beside the hero: one animated sprite per drawn spirit hovering
// behind the hero (or sitting at the camp), a pool of coloured light under
// each, their arrival and departure, and their attacks with the projectile
// that hops from target to target. Owned by its battle stage, which hands it
// the layers it draws into (the actors, the pools of light, the effects), the
// art library, the layout, and the stage's sprite factory, transient layers
// and bursts. Main thread only; every animation starts at a media time handed
// in by the caller.

#include "core/Identifiers.h"
#include "hibit/ArtLibrary.h"
#include "hibit/RGBA.h"
#include "layers/Geometry.h"
#include "layers/Layer.h"
#include "scene/HiBitLayout.h"
#include "scene/SpriteNode.h"
#include "scene/StageServices.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace kestrovan {

class SpiritLayer {
public:
    enum class Mode { fight, rest, hidden };

    // How a spirit's shot looks and flies.
    struct Style {
        RGBA number;
        RGBA light;
        std::string projectile;
        int fly = 4;
        int hop = 4;
        double mouthUp = 0;
    };

    struct Shot {
        std::shared_ptr<SpriteNode> node;
        layers::LayerRef light;
    };

    struct Leg {
        double start = 0;
        double end = 0;
        friend bool operator==(const Leg&, const Leg&) = default;
    };

    struct Path {
        std::vector<layers::Point> points;
        std::vector<int> hits;
    };

    static const std::array<SpiritID, 2>& drawn();
    static RGBA restRim();
    static const Style& style(SpiritID spirit);

    // What the spirits take from the stage; the references outlive them.
    struct Context {
        ArtLibrary& library;
        double scale = 1;
        const HiBitLayout& layout;
        // The ground's layout, the pools of light are laid on.
        const HiBitLayout& ground;
        const layers::LayerRef& actors;
        const layers::LayerRef& pools;
        const layers::LayerRef& effects;
        std::function<std::shared_ptr<SpriteNode>(const std::string& sprite, const ArtRemap& remap,
                                                  const std::string& loop, float glowStrength, bool shadow,
                                                  int shadowElevation)>
            character;
        // Begins a transaction that keeps a layer among the stage's transient
        // layers until it completes; the caller commits.
        std::function<void(const layers::LayerRef& layer)> beginTransient;
        stage::Burster burst;
    };

    explicit SpiritLayer(Context context);
    SpiritLayer(const SpiritLayer&) = delete;
    SpiritLayer& operator=(const SpiritLayer&) = delete;

    Mode mode() const { return mode_; }
    const std::vector<SpiritID>& spirits() const { return spirits_; }
    const std::map<SpiritID, std::shared_ptr<SpriteNode>>& nodes() const { return nodes_; }
    const std::map<SpiritID, layers::LayerRef>& lights() const { return lights_; }
    const std::map<SpiritID, Shot>& shots() const { return shots_; }

    // Rebuilds without animation.
    void sync(const std::vector<SpiritID>& spirits, Mode mode);
    // Summons the arrivals and fades the departures.
    void change(const std::vector<SpiritID>& spirits, bool animate, double begin);
    void setMode(Mode mode, bool animate, double begin);
    void startLoops(double begin);
    void stop();
    void endShots();

    // Plays the attack and flies the projectile to each target (art x, height
    // above the ground) in turn; per target, when the projectile leaves for
    // it and when it arrives. None outside fight mode, for a spirit not on
    // stage, or without targets.
    std::optional<std::vector<Leg>> attack(SpiritID spirit, const std::vector<layers::Point>& targets, double begin);

    std::vector<std::shared_ptr<SpriteNode>> allNodes() const;
    std::vector<SpiritID> shown() const;

    struct Changes {
        std::vector<SpiritID> summon;
        std::vector<SpiritID> fade;
        friend bool operator==(const Changes&, const Changes&) = default;
    };
    static Changes changes(const std::vector<SpiritID>& from, const std::vector<SpiritID>& to);
    // The art cells the spirits cover at their fight spots, idle and attacking.
    static std::unordered_set<ArtCell> silhouette(const std::vector<SpiritID>& spirits, ArtLibrary& library);

    static std::vector<int> legSteps(const Style& style, int count, int budget);
    static Path shotPath(const std::vector<int>& legs, layers::Point mouth, const std::vector<layers::Point>& targets);

private:
    static std::size_t index(SpiritID spirit);
    static std::vector<SpiritID> drawnOf(const std::vector<SpiritID>& spirits);
    layers::Point spotPoint(SpiritID spirit) const;
    std::shared_ptr<SpriteNode> add(SpiritID spirit);
    void remove(SpiritID spirit);
    void leave(SpiritID spirit, bool animate, double begin, const std::vector<double>& values);
    void arrive(SpiritID spirit, SpriteNode& node, double begin);
    Shot& makeShot(SpiritID spirit);
    void fly(SpiritID spirit, const std::vector<layers::Point>& points, double begin);

    Context c_;
    Mode mode_ = Mode::hidden;
    std::vector<SpiritID> spirits_;
    std::map<SpiritID, std::shared_ptr<SpriteNode>> nodes_;
    std::map<SpiritID, layers::LayerRef> lights_;
    std::map<SpiritID, Shot> shots_;
};

}  // namespace kestrovan
