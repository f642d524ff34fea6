#include "app/HeadlessGame.h"
#include "app/StageFeed.h"

#include "scene/StageProbe.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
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

// Whether the layer carries an animation under `key` that has begun by t:
// then when it began.
std::optional<double> begun(const layers::Layer& layer, const std::string& key, double t) {
    const layers::Animation* a = layer.animation(key);
    if (!a) {
        return std::nullopt;
    }
    const double begin = layers::timingOf(*a).beginTime;
    return begin <= t ? std::optional<double>(begin) : std::nullopt;
}

// Where `layer` is drawn among the layers of the tree of `root` at t: the
// compositor's order, each layer's sublayers after it by depth and then in order.
std::optional<std::size_t> drawnAt(const layers::LayerRef& root, const layers::Layer* layer, double t) {
    std::size_t index = 0;
    std::optional<std::size_t> found;
    const std::function<void(const layers::Layer&)> walk = [&](const layers::Layer& l) {
        if (&l == layer) {
            found = index;
        }
        ++index;
        std::vector<layers::LayerRef> order = l.sublayers();
        std::stable_sort(order.begin(), order.end(), [&](const layers::LayerRef& a, const layers::LayerRef& b) {
            const auto z = [&](const layers::LayerRef& x) {
                const double v = x->presented(t).zPosition;
                return std::isnan(v) ? 0 : v;
            };
            return z(a) < z(b);
        });
        for (const auto& sub : order) {
            walk(*sub);
        }
    };
    walk(*root);
    return found;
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
            // An actor may leave the stage's care in the batch that numbers
            // it: its root is known from before the batch.
            std::map<const SpriteNode*, std::weak_ptr<layers::Layer>> roots;
            const auto know = [&] {
                for (const SpriteNode* a : actors()) {
                    if (a) {
                        roots[a] = a->root();
                    }
                }
            };
            know();
            game_.advanceTo(t);
            game_.timeline().tick(t);
            know();
            std::erase_if(texts_, [](const auto& entry) { return entry.second.layer.expired(); });
            for (const auto& n : probe.shownNumbers()) {
                const layers::Layer* raw = n.layer.lock().get();
                if (raw && texts_.try_emplace(raw, Text{n.owner, {}, n.layer, std::nullopt}).second && n.owner) {
                    const auto root = roots.find(n.owner);
                    texts_[raw].ownerRoot = root == roots.end() ? std::weak_ptr<layers::Layer>{} : root->second;
                }
            }
            for (auto& [raw, text] : texts_) {
                if (!text.firstShown && showing(raw, scene().layer(), t)) {
                    text.firstShown = t;
                }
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
        // In the stage's art columns and rows, and where the stage draws it.
        layers::Rect box;
        layers::Rect drawn;
        const SpriteNode* owner = nullptr;
        // The root layer of that sprite, and when the number first showed.
        layers::LayerRef ownerRoot;
        double born = 0;
        // Whether it is the heal's plus.
        bool plus = false;
    };
    // The numbers showing at t, with the sprites they stand for; with
    // `words`, every text the stage floats (the level-up's, the heal's plus).
    std::vector<Number> numbers(double t, bool words = false) {
        StageProbe probe(scene());
        const auto plus = probe.icons().find("plus");
        std::vector<Number> shown;
        for (const auto& [raw, layer] : probe.transientLayers()) {
            const auto text = texts_.find(raw);
            if (text == texts_.end() || !(text->second.owner || words) || !showing(raw, scene().layer(), t)) {
                continue;
            }
            const double scale = probe.scale();
            const layers::Rect frame = layer->frame();
            const layers::Point at = layer->presented(t).position;
            const double x = (frame.minX() + at.x - layer->position().x - probe.layout().bounds().minX()) / scale;
            const double y = (frame.minY() + at.y - layer->position().y - probe.layout().ground()) / scale;
            // The layers it stands in move it too (the stage shakes).
            layers::Point shift{0, 0};
            for (const layers::Layer* l = layer->superlayer().get(); l && l != scene().layer().get();
                 l = l->superlayer().get()) {
                shift.x += (l->presented(t).position.x - l->position().x) / scale;
                shift.y += (l->presented(t).position.y - l->position().y) / scale;
            }
            shown.push_back({{x, y, frame.width / scale, frame.height / scale},
                             {x + shift.x, y + shift.y, frame.width / scale, frame.height / scale},
                             text->second.owner,
                             text->second.ownerRoot.lock(),
                             text->second.firstShown.value_or(t),
                             plus != probe.icons().end() && layer->contents() == plus->second});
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
    struct Text {
        const SpriteNode* owner = nullptr;
        std::weak_ptr<layers::Layer> ownerRoot;
        std::weak_ptr<layers::Layer> layer;
        std::optional<double> firstShown;
    };
    std::map<const layers::Layer*, Text> texts_;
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

// A stage, a hero level that holds its own there for a while and falls in
// the end, and how long to watch it.
struct Reading {
    std::int64_t stage = 1;
    std::int64_t level = 1;
    int seconds = 1;
    // Whether the cleric lives to heal there.
    bool heals = true;
    friend void PrintTo(const Reading& r, std::ostream* os) {
        *os << "stage " << r.stage << ", level " << r.level << ", " << r.seconds << " s";
    }
};

class BattleStageTexts : public ::testing::TestWithParam<Reading> {};

// The heal's plus rises by the hero from its centre column and eight rows
// under the top of the hero's box, stepping aside at most a few columns.
constexpr double plusCenter = 30;
constexpr double plusRise = 4;
constexpr double plusAside = 3;
// The numbers (or pluses) in a thousand that may find no free place in
// time: about ten do on the busiest stages.
constexpr std::int64_t unplacedPerMille = 15;

// Every class on a stage, in the strip at one point an art pixel and in the
// panel: the texts shown at once (numbers, the hero's words, the heal's
// plus, the level-up's, numbers still fading out) keep a clear column or row
// between them and stay inside the stage, and hardly a number or plus the
// batches ask for finds no place; the plus stands by the hero at its own
// place, whatever stands there before it; none is born after the hero has
// fallen, none stays over an actor leaving the stage, and the wave's
// monsters walk behind the gate's waiting boss.
TEST_P(BattleStageTexts, TextsStayApartOnTheStageAndEndWithTheFight) {
    const Reading reading = GetParam();
    HitEffects::Placings numbers;
    HitEffects::Placings pluses;
    // Frames that show a plus, by class, in the strip and in the panel.
    std::map<std::pair<HeroClass, bool>, std::size_t> plusFrames;
    for (const bool panel : {false, true}) {
        for (const HeroClass c : classes) {
            Watched w({.heroClass = c, .stage = reading.stage, .level = reading.level, .sky = false}, panel);
            StageProbe probe(w.scene());
            const double width = probe.layout().visibleWidth();
            const double top = probe.layout().artSize().height - HiBitLayout::groundRows;
            // The first time each rule is broken, with what broke it.
            std::map<std::string, std::string> broken;
            std::size_t seen = 0;
            const auto text = [](const Watched::Number& n) {
                return fmt::format("[{}..{} x {}..{}]", n.box.minX(), n.box.maxX(), n.box.minY(), n.box.maxY());
            };
            w.play(reading.seconds, [&](double t) {
                const auto fail = [&](const std::string& rule, const std::string& what) {
                    broken.try_emplace(rule, fmt::format("at {:.3f}: {}", t - HeadlessGame::start, what));
                };
                const auto texts = w.numbers(t, true);
                seen += texts.size();
                for (std::size_t i = 0; i < texts.size(); ++i) {
                    const layers::Rect& a = texts[i].box;
                    for (std::size_t j = i + 1; j < texts.size(); ++j) {
                        const layers::Rect& b = texts[j].box;
                        const double columns = std::max(a.minX() - b.maxX(), b.minX() - a.maxX());
                        const double rows = std::max(a.minY() - b.maxY(), b.minY() - a.maxY());
                        if (columns < 1 && rows < 1) {
                            fail("two texts touch", text(texts[i]) + " and " + text(texts[j]));
                        }
                    }
                    const layers::Rect& d = texts[i].drawn;
                    if (d.minX() < 0 || d.maxX() > width || d.minY() < -HiBitLayout::groundRows || d.maxY() > top) {
                        fail("a text leaves the stage", text(texts[i]));
                    }
                }
                const auto fell = begun(*probe.hero()->root(), "death", t);
                for (const auto& n : texts) {
                    if (n.plus) {
                        ++plusFrames[{c, panel}];
                        const double left = std::floor(plusCenter - n.box.width / 2);
                        const double bottom = probe.hero()->box().maxY - 8;
                        if (std::abs(n.box.minX() - left) > plusAside || n.box.minY() < bottom ||
                            n.box.minY() > bottom + plusRise) {
                            fail("the plus leaves its place by the hero", text(n));
                        }
                    }
                    if (fell && n.born > *fell + 0.5 / 12) {
                        fail("a text is born after the hero's fall", text(n));
                    }
                    if (n.ownerRoot && begun(*n.ownerRoot, "leave", t)) {
                        fail("a number stays over its leaving actor", text(n));
                    }
                }
                const layers::LayerRef& silhouette = probe.readyCue().body();
                if (showing(silhouette.get(), w.scene().layer(), t)) {
                    const auto behind = drawnAt(w.scene().layer(), silhouette.get(), t);
                    for (const auto& [slot, node] : probe.monsters()) {
                        if (w.actor(node.get(), t) && drawnAt(w.scene().layer(), node->root().get(), t) > behind) {
                            fail("a monster walks in front of the waiting boss", node->sprite());
                        }
                    }
                }
            });
            EXPECT_EQ(broken, (std::map<std::string, std::string>{}))
                << rawValue(c) << " on stage " << reading.stage << (panel ? " in the panel" : " in the strip");
            EXPECT_GT(seen, 0u);
            numbers.asked += probe.numberPlacings().asked;
            numbers.unplaced += probe.numberPlacings().unplaced;
            pluses.asked += probe.plusPlacings().asked;
            pluses.unplaced += probe.plusPlacings().unplaced;
        }
    }
    // A number or a plus the batches ask for finds no free place in time only
    // now and then.
    EXPECT_LE(numbers.unplaced * 1000, numbers.asked * unplacedPerMille) << numbers.unplaced << " of " << numbers.asked;
    EXPECT_LE(pluses.unplaced * 1000, pluses.asked * unplacedPerMille) << pluses.unplaced << " of " << pluses.asked;
    // The cleric is the class that heals: its own pluses show, on either stage.
    if (reading.heals) {
        EXPECT_GT((plusFrames[{HeroClass::cleric, false}]), 0u) << "in the strip";
        EXPECT_GT((plusFrames[{HeroClass::cleric, true}]), 0u) << "in the panel";
    }
}

INSTANTIATE_TEST_SUITE_P(Stages, BattleStageTexts,
                         ::testing::Values(Reading{1, 1, 20}, Reading{20, 400, 25}, Reading{40, 2000, 30},
                                           Reading{300, 300000, 8, false}),
                         [](const auto& info) { return fmt::format("stage{}", info.param.stage); });

}  // namespace
}  // namespace kestrovan
