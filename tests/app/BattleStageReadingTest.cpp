#include "app/HeadlessGame.h"
#include "app/StageFeed.h"

#include "scene/StageProbe.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrovan {
namespace {

using testing::StageProbe;

// Whether a layer shows anything at t: it is in the tree of `root`, and
// neither it nor a layer above it is hidden or fully transparent.
bool showing(const layers::Layer* layer, const layers::LayerRef& root, double t) {
    for (; layer; layer = layer->superlayer().get()) {
        if (layer->isHidden() || layer->presented(t).opacity <= 0) {
            return false;
        }
        if (layer == root.get()) {
            return true;
        }
    }
    return false;
}

// An automated game whose batches play on the strip's stage, or on the
// panel's fed as the panel feeds it, looked at every step of the art.
class Watched {
public:
    Watched(HeadlessGame::Options options, bool panel) : game_(options) {
        if (!panel) {
            return;
        }
        feed_ =
            StageFeed::make(StageFeed::panel, game_.coordinator().controller(), game_.coordinator().stageEnvironment());
        panel_ = std::make_shared<BattleScene>(
            StageFeed::panelScale, layers::Rect{0, 0, StageFeed::panelWidth, StageFeed::panelHeight},
            *game_.services().library, false, [] { return layers::Timeline::current().now(); });
        const auto& state = *game_.services().panelState;
        feed_->attach(panel_, state.skyRender);
        feed_->showResting(state.resting, state.restLoops);
        feed_->listen();
    }

    BattleScene& scene() { return panel_ ? *panel_ : game_.scene(); }

    // Plays `seconds` seconds, calling `look` at every step with the time.
    template <class Look>
    void play(int seconds, Look look) {
        StageProbe probe(scene());
        for (int step = 1; step <= seconds * 12; ++step) {
            const double t = HeadlessGame::start + step / 12.0 + 1e-4;
            game_.advanceTo(t);
            game_.timeline().tick(t);
            for (const auto& n : probe.shownNumbers()) {
                owners_[n.layer.lock().get()] = n.owner;
            }

            look(t);
        }
    }

    // The box of an actor at t, in art columns and rows above the ground
    // line, when it shows on the stage.
    std::optional<layers::Rect> actor(const SpriteNode* node, double t) {
        if (!node || !showing(node->root().get(), scene().layer(), t)) {
            return std::nullopt;
        }
        StageProbe probe(scene());
        const double scale = probe.scale();
        const layers::Point p = node->root()->presented(t).position;
        const double x = (p.x - probe.layout().bounds().minX()) / scale;
        const double y = (p.y - probe.layout().ground()) / scale;
        const SpriteNode::Box& own = node->box();
        const layers::Rect box{x + own.minX, y + own.minY, own.maxX - own.minX, own.maxY - own.minY};
        if (box.maxX() <= 0 || box.minX() >= probe.layout().visibleWidth()) {
            return std::nullopt;
        }
        return box;
    }

    // Every actor on the stage, by sprite.
    std::vector<const SpriteNode*> actors() {
        StageProbe probe(scene());
        std::vector<const SpriteNode*> all{probe.hero().get(), probe.boss().get(), probe.tomb().get()};
        for (const auto& [slot, node] : probe.monsters()) {
            all.push_back(node.get());
        }
        for (const auto& node : probe.spirits().allNodes()) {
            all.push_back(node.get());
        }
        return all;
    }

    struct Number {
        layers::Rect box;
        const SpriteNode* owner = nullptr;
    };
    // The numbers showing at t, with the sprites they stand for.
    std::vector<Number> numbers(double t) {
        StageProbe probe(scene());
        std::vector<Number> shown;
        for (const auto& [raw, layer] : probe.transientLayers()) {
            const auto owner = owners_.find(raw);
            if (owner == owners_.end() || !owner->second || !showing(raw, scene().layer(), t)) {
                continue;
            }
            const double scale = probe.scale();
            const layers::Rect frame = layer->frame();
            const layers::Point at = layer->presented(t).position;
            const double x = (frame.minX() + at.x - layer->position().x - probe.layout().bounds().minX()) / scale;
            const double y = (frame.minY() + at.y - layer->position().y - probe.layout().ground()) / scale;
            shown.push_back({{x, y, frame.width / scale, frame.height / scale}, owner->second});
        }
        return shown;
    }

    // Whether a boss shows at t, on the stage or leaving or falling: its
    // sprite's body on the stage's visible columns.
    bool bossShows(double t) {
        StageProbe probe(scene());
        for (const auto& root : probe.actors()->sublayers()) {
            if (root->name() != "boss" || !showing(root.get(), scene().layer(), t)) {
                continue;
            }
            for (const auto& offset : root->sublayers()) {
                if (offset->sublayers().empty()) {
                    continue;
                }
                const layers::Rect body = offset->sublayers().front()->frame();
                const double left = root->presented(t).position.x + offset->presented(t).position.x + body.minX();
                const double visible = probe.layout().bounds().minX() + probe.layout().visibleWidth() * probe.scale();
                if (left < visible && probe.layout().bounds().minX() < left + body.width) {
                    return true;
                }
            }
        }
        return false;
    }

private:
    HeadlessGame game_;
    std::shared_ptr<StageFeed> feed_;
    std::shared_ptr<BattleScene> panel_;
    std::map<const layers::Layer*, const SpriteNode*> owners_;
};

std::string name(const SpriteNode* node, StageProbe& probe) {
    if (node == probe.hero().get()) {
        return "the hero";
    }
    return node ? node->sprite() : "nothing";
}

const std::vector<HeroClass> classes{HeroClass::warrior, HeroClass::mage, HeroClass::cleric, HeroClass::rogue,
                                     HeroClass::bard};

// Every class on a boss stage it holds its own on, its spirits out, in the
// strip at one point an art pixel and in the panel: a number never covers an
// actor it does not stand for.
TEST(BattleStageReading, NumbersStayOffTheOtherActors) {
    for (const bool panel : {false, true}) {
        for (const HeroClass c : classes) {
            Watched w({.heroClass = c, .stage = 40, .level = 3000, .sky = false}, panel);
            StageProbe probe(w.scene());
            std::string broken;
            std::size_t seen = 0;
            w.play(10, [&](double t) {
                const auto numbers = w.numbers(t);
                seen += numbers.size();
                for (const auto& n : numbers) {
                    for (const SpriteNode* a : w.actors()) {
                        const auto box = a == n.owner ? std::nullopt : w.actor(a, t);
                        if (box && n.box.intersects(*box) && broken.empty()) {
                            broken = fmt::format("at {:.3f} a number over {} at x {}..{} rows {}..{} covers {}", t,
                                                 name(n.owner, probe), n.box.minX(), n.box.maxX(), n.box.minY(),
                                                 n.box.maxY(), name(a, probe));
                        }
                    }
                }
            });
            EXPECT_EQ(broken, "") << rawValue(c) << (panel ? " in the panel" : " in the strip");
            EXPECT_GT(seen, 0u);
            EXPECT_EQ(probe.spirits().allNodes().size(), 2u);
        }
    }
}

// A hero far too weak for its stage falls at the first blows, again and
// again: while its tomb stands nothing fights on, nothing rises over it and
// the fight's numbers are gone, and the boss and the gate's waiting boss
// never show together.
TEST(BattleStageReading, ADeathEndsTheFightAndOneBossShowsAtATime) {
    for (const bool panel : {false, true}) {
        for (const HeroClass c : classes) {
            Watched w({.heroClass = c, .stage = 300, .level = 300000, .sky = false}, panel);
            StageProbe probe(w.scene());
            // The first time each rule is broken.
            std::map<std::string, double> broken;
            int tombs = 0;
            int bosses = 0;
            w.play(12, [&](double t) {
                const auto fail = [&](const std::string& what) { broken.try_emplace(what, t); };
                const bool boss = w.bossShows(t);
                bosses += boss ? 1 : 0;
                if (boss && showing(probe.readyCue().body().get(), w.scene().layer(), t)) {
                    fail("the boss and the gate's waiting boss show together");
                }
                if (!w.actor(probe.tomb().get(), t)) {
                    return;
                }
                ++tombs;
                for (const auto& n : w.numbers(t)) {
                    fail(n.owner == probe.hero().get() ? "a number rises over the tomb"
                                                       : "the numbers go on by the tomb");
                }
                if (boss) {
                    fail("the boss stands by the tomb");
                }
                for (const auto& [slot, node] : probe.monsters()) {
                    if (w.actor(node.get(), t)) {
                        fail("a monster stands by the tomb");
                    }
                }
            });
            EXPECT_EQ(broken, (std::map<std::string, double>{}))
                << rawValue(c) << (panel ? " in the panel" : " in the strip");
            EXPECT_GT(tombs, 0);
            EXPECT_GT(bosses, 0);
        }
    }
}

}  // namespace
}  // namespace kestrovan
