/*
 * Checks the short-lived layers a battle scene adds for flashes, bursts, coins, numbers and hit
 * reactions. Tests mostly call an effect through StageProbe, pick up the layers it appended, and
 * read their animations or their presented state at chosen media times. Time is moved by hand, and
 * a layer leaves its parent once its time is over and the timeline has been run past it. Numbers
 * carry state from one call to the next within a batch, so the order of calls and the places of
 * resetBatch matter. The longer tests step through time and demand that whatever shows together
 * keeps apart. Animation values are in stage points, so at scale 2 they are halved to compare them
 * with art cells.
 */
#include "BattleArt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kestrovan {
namespace {

using layers::LayerRef;
using layers::Point;
using testing::BattleFixture;
using testing::oneShot;
using testing::StageProbe;

// Relies on new sublayers going to the end of the list: before is the count taken just ahead of
// the effect, so the list must not shrink in between. The returned references let a test go on
// asking about a layer after it has left the stage.
std::vector<LayerRef> added(const LayerRef& parent, std::size_t before) {
    const auto& all = parent->sublayers();
    return {all.begin() + static_cast<std::ptrdiff_t>(before), all.end()};
}

// The begin time of the one transient layer an effect added to `effects`.
double beginOf(const LayerRef& layer) {
    return oneShot(layer)->beginTime;
}

TEST(HitEffects, TransientLayersLeaveWhenTheirGroupEnds) {
    BattleFixture f;
    BattleScene& s = *f.scene;
    StageProbe probe(s);
    f.runTo(10);
    probe.whiteFlash(11);
    ASSERT_EQ(probe.transientLayers().size(), 1u);
    const LayerRef flash = s.layer()->sublayers().back();
    // The layer's own opacity is 0, so it shows only while its animation runs; the 0.3 at 11.1
    // comes from the animation alone.
    EXPECT_EQ(flash->opacity(), 0);
    EXPECT_DOUBLE_EQ(flash->presented(10.5).opacity, 0);  // before its begin
    EXPECT_DOUBLE_EQ(flash->presented(11.1).opacity, 0.3);
    f.runTo(11.2);
    EXPECT_EQ(flash->superlayer(), s.layer());
    // The flash lasts a quarter of a second, from 11 to 11.25. At 11.2 it is still attached; the
    // tiny extra step puts the clock surely past the end despite rounding.
    f.runTo(11.25 + 1e-6);
    EXPECT_EQ(flash->superlayer(), nullptr);
    EXPECT_TRUE(probe.transientLayers().empty());

    // A group without its own opacity shows its layer for exactly its duration.
    probe.coin(40, 12);
    const LayerRef coin = probe.effects()->sublayers().back();
    EXPECT_DOUBLE_EQ(coin->presented(12).opacity, 1);
    // The coin runs for 14 steps of a twelfth of a second, so 13.9 twelfths falls within its last
    // step, where it must still be fully opaque.
    EXPECT_DOUBLE_EQ(coin->presented(12 + 13.9 / 12).opacity, 1);

    // A scene gone before the completion fires leaves the block nothing to do.
    probe.burst({20, 20}, RGBA::hex("#ff0000"), 1, 12);
    // The clock stands just past 11.25 and the burst begins at 12, so its completion is still
    // waiting here. Neither s nor probe may be used after this line.
    f.scene.reset();
    f.runTo(20);
    // Zero shows that the completion was taken off the timeline, not left waiting because its
    // scene had gone.
    EXPECT_EQ(f.time.timeline.waitingCompletions(), 0u);
}

TEST(HitEffects, BurstsTurnBySixthsAndRepeat) {
    BattleFixture f;
    BattleScene& s = *f.scene;
    StageProbe probe(s);
    // Gives each particle's final offset in art cells: the last point of its path, halved for
    // scale 2. Which way a burst is turned shows most plainly there.
    auto lastOffsets = [&](const std::vector<LayerRef>& particles) {
        std::vector<Point> out;
        for (const LayerRef& p : particles) {
            const auto& path = std::get<std::vector<Point>>(oneShot(p)->animations[0].values);
            out.push_back({path.back().x / 2, path.back().y / 2});
        }
        return out;
    };
    std::vector<std::vector<Point>> bursts;
    // Seven bursts are one more than the cycle of six, so the last one must land on the first
    // one's angles again.
    for (int i = 0; i < 7; ++i) {
        // Counted afresh for each burst, because the clock stands still here and the particles of
        // earlier bursts remain among the effects.
        const std::size_t before = probe.effects()->sublayers().size();
        probe.burst({40, 30}, RGBA::hex("#ff0000"), 1.5, 1);
        bursts.push_back(lastOffsets(added(probe.effects(), before)));
    }
    ASSERT_EQ(bursts[0].size(), 6u);
    // First burst: phase 0.35; particle 0 (white) reaches 7.5, particle 1 reaches 10.5.
    EXPECT_EQ(bursts[0][0], (Point{std::round(std::cos(0.35) * 7.5), std::round(std::sin(0.35) * 7.5 - 4)}));
    // Neighbouring particles lie 60 degrees apart. Both ends are lowered by 4 rows and rounded to
    // whole cells: particle 0 ends at (7, -1), since 7.05 and 2.57 - 4 round so, and particle 1 at
    // (2, 6), from 1.81 and 10.34 - 4.
    const double d1 = 0.35 + M_PI / 3;
    EXPECT_EQ(bursts[0][1], (Point{std::round(std::cos(d1) * 10.5), std::round(std::sin(d1) * 10.5 - 4)}));
    EXPECT_NE(bursts[0], bursts[1]);
    EXPECT_EQ(bursts[6], bursts[0]);
    EXPECT_EQ(probe.burstCount(), 7);
    const LayerRef white = probe.effects()->sublayers()[0];
    EXPECT_EQ(white->backgroundColor(), (layers::Color{1, 1, 1, 1}));
    // One art cell, 2 by 2 points, with its corner at the burst's own point. That point is given
    // in stage points and is not scaled.
    EXPECT_EQ(white->frame(), (layers::Rect{40, 30, 2, 2}));
    EXPECT_DOUBLE_EQ(oneShot(white)->duration, 0.5);
}

TEST(HitEffects, CoinHopsAndLands) {
    BattleFixture f;
    BattleScene& s = *f.scene;
    StageProbe probe(s);
    probe.coin(40.5, 3);
    const LayerRef coin = probe.effects()->sublayers().back();
    // The column is rounded to a whole cell before scaling: 40.5 becomes 41, hence 82, where plain
    // scaling would give 81.
    EXPECT_EQ(coin->position(), (Point{82, probe.layout().ground()}));
    const auto& heights = std::get<std::vector<double>>(oneShot(coin)->animations[0].values);
    std::vector<double> art;
    for (const double h : heights) {
        art.push_back(h / 2);
    }
    // One height for each twelfth of a second: up by 2 rows a step to 12, held there, down again
    // by 2, then three steps at rest on the ground. The 14 values account for the duration below.
    EXPECT_EQ(art, (std::vector<double>{6, 8, 10, 12, 12, 12, 10, 8, 6, 4, 2, 0, 0, 0}));
    EXPECT_DOUBLE_EQ(oneShot(coin)->duration, 14.0 / 12);
    EXPECT_EQ(probe.icons().count("coin"), 1u);
}

TEST(HitEffects, StaggeredNumbersSpreadInTimeAndSpace) {
    BattleFixture f;
    BattleScene& s = *f.scene;
    StageProbe probe(s);
    const auto rat = f.addMonster(1);
    const std::size_t before = probe.effects()->sublayers().size();
    // The three calls ask for the same begin over the same monster, so what sets the numbers apart
    // comes from the state kept between calls.
    for (int i = 0; i < 3; ++i) {
        probe.number(12, NumberStyle::Kind::normal, *rat, 5, true);
    }
    const auto numbers = added(probe.effects(), before);
    ASSERT_EQ(numbers.size(), 3u);
    EXPECT_DOUBLE_EQ(beginOf(numbers[0]), 5);
    // Each staggered number begins half a second after the one before it over the same sprite: 5,
    // 5.5, 6.
    EXPECT_DOUBLE_EQ(beginOf(numbers[1]), 5.5);
    EXPECT_DOUBLE_EQ(beginOf(numbers[2]), 6);
    const layers::Rect first = numbers[0]->frame();
    const double w = first.width;
    // Centred on the monster's column 102 + 12.
    EXPECT_EQ(first.x / 2, std::floor(114 - w / 4));
    // A digit's width apart, right then left.
    const double gap = 2 * StageProbe::digitWidth();
    EXPECT_EQ(numbers[1]->frame().x, first.maxX() + gap);
    // Measured from the first number, not the second: the third goes to the left side of the
    // first, so the two later ones flank it.
    EXPECT_EQ(numbers[2]->frame().maxX(), first.x - gap);

    // A heal waits half a second after the last number over the same sprite.
    probe.number(3, NumberStyle::Kind::heal, *rat, 5, true);
    EXPECT_DOUBLE_EQ(beginOf(probe.effects()->sublayers().back()), 6.5);
    // Unstaggered numbers start at once.
    probe.number(3, NumberStyle::Kind::small, *rat, 5, false);
    // The delays gathered by the staggered calls, by now up to 6.5, do not touch a number that
    // asks for no stagger.
    EXPECT_DOUBLE_EQ(beginOf(probe.effects()->sublayers().back()), 5);
}

// A number's art box on the stage at media time t, while it shows.
struct Shown {
    // Columns count from the stage's left edge and rows from the ground, so a box can be compared
    // with an actor's or the health bar's. Right and top are the edge just past the last cell:
    // left plus width, bottom plus height.
    double left = 0;
    double right = 0;
    double bottom = 0;
    double top = 0;
};

std::optional<Shown> shownAt(const StageProbe& probe, const LayerRef& layer, double t) {
    const layers::Presentation p = layer->presented(t);
    // Removal is checked as well as opacity, so a layer that has left the stage counts as gone
    // whatever its animation would present at t.
    if (!layer->superlayer() || p.opacity <= 0) {
        return std::nullopt;
    }
    const layers::Rect f = layer->frame();
    const double scale = probe.scale();
    const double left = (f.x - probe.layout().bounds().minX()) / scale;
    // The frame holds the resting place. The rise is the presented position less the resting one,
    // added before converting to rows; sideways movement is not followed, so left comes from the
    // frame alone.
    const double bottom = (f.y + p.position.y - layer->position().y - probe.layout().ground()) / scale;
    return Shown{left, left + f.width / scale, bottom, bottom + f.height / scale};
}

// Two boxes keep apart when a large digit's width of columns or one row lies between them.
bool apart(const Shown& a, const Shown& b) {
    const double digit = NumberFont::layout("0", NumberFont::Size::large).width;
    // One gap is enough, on whichever side. A box with its top at 10 keeps apart from one with its
    // bottom at 11, but not from one at 10, even if their columns are the same.
    return a.left >= b.right + digit || b.left >= a.right + digit || a.bottom >= b.top + 1 || b.bottom >= a.top + 1;
}

// Numbers shown one after the other on a strip-high and a panel-high stage:
// whatever shows at the same moment keeps apart, and the hero's numbers keep
// apart from the health bar.
TEST(HitEffects, NumbersShownTogetherKeepApart) {
    using K = NumberStyle::Kind;
    // One call of probe.number. With newBatch set, resetBatch runs first, so the number is placed
    // after the batch's state is reset while older numbers may still be showing.
    struct Call {
        int over;  // -1 the hero, else a monster's slot
        std::int64_t value;
        NumberStyle style;
        double begin;
        bool stagger;
        bool newBatch = false;
    };
    struct Case {
        const char* name;
        std::vector<Call> calls;
    };
    const NumberStyle ember = NumberStyle::spirit(SpiritID::emberwisp);
    // The cases differ in what can bring numbers together: one begin without stagger, several over
    // one sprite, a later batch, wide numbers over adjacent slots, and the hero next to the front
    // monster.
    const std::vector<Case> cases{
        {"a spirit's number beside the hero's blow", {{0, 6, K::normal, 5, true}, {0, 3, ember, 5, false}}},
        {"three numbers over one monster",
         {{0, 61, K::critical, 5, true}, {0, 13, K::normal, 5, true}, {0, 18, K::normal, 5, true}}},
        {"a new batch over a fading number", {{0, 273, K::normal, 5, true}, {0, 122, K::normal, 5.9, true, true}}},
        {"wide numbers over neighbours", {{0, 12345, K::normal, 5, true}, {1, 67890, K::small, 5, true}}},
        {"the hero's damage beside the front monster's",
         {{-1, 34, K::normal, 5, true}, {0, 1234, K::critical, 5, true}, {-1, 8, K::poison, 5.4, true, true}}},
    };
    for (const double rows : {35.0, 72.0}) {
        for (const Case& c : cases) {
            // The height is given in points, so rows are doubled for scale 2: 70 points for the
            // strip and 144 for the panel.
            BattleFixture f(false, {0, 0, 440, rows * 2});
            BattleScene& s = *f.scene;
            StageProbe probe(s);
            const std::map<int, StageProbe::NodeRef> over{
                {-1, probe.hero()}, {0, f.addMonster(0)}, {1, f.addMonster(1)}};
            s.setBadges({0, false, BossKind::walkingTower, false, 0.5, 0.3});
            // The bar only counts as an obstacle if it shows, so the check against it would prove
            // nothing without this.
            ASSERT_FALSE(probe.healthTrack()->isHidden());
            const layers::Rect bar = probe.healthTrack()->frame();
            // Brought into the same units as shownAt gives: columns from the left edge, which is 0
            // here, and rows above the ground.
            const Shown barBox{bar.x / 2, bar.maxX() / 2, (bar.y - probe.layout().ground()) / 2,
                               (bar.maxY() - probe.layout().ground()) / 2};
            std::vector<std::pair<LayerRef, bool>> numbers;  // with whether it is over the hero
            for (const Call& call : c.calls) {
                if (call.newBatch) {
                    probe.resetBatch({});
                }
                const std::size_t before = probe.effects()->sublayers().size();
                probe.number(call.value, call.style, *over.at(call.over), call.begin, call.stagger);
                for (const LayerRef& l : added(probe.effects(), before)) {
                    numbers.emplace_back(l, call.over < 0);
                }
            }
            // One layer for each call. Without this, a number that was never added would let the
            // rule hold for want of anything to compare.
            ASSERT_EQ(numbers.size(), c.calls.size()) << c.name;
            // The first moment the rule breaks, if any.
            std::string broken;
            // Starts half a step in and moves by whole twelfths, so for numbers that begin at 5 or
            // on a twelfth after it each sample falls mid-step, away from the moments when the
            // picture changes. The first breach fills broken and ends the loops.
            for (double t = 5 + 1.0 / 24; t < 9 && broken.empty(); t += 1.0 / 12) {
                f.runTo(t);  // numbers whose time is over leave the stage
                for (std::size_t a = 0; a < numbers.size() && broken.empty(); ++a) {
                    const auto boxA = shownAt(probe, numbers[a].first, t);
                    if (!boxA) {
                        continue;
                    }
                    // Only the hero's numbers are held to this; a monster's number is not compared
                    // with the bar.
                    if (numbers[a].second && !apart(*boxA, barBox)) {
                        broken = "hero number " + std::to_string(a) + " on the health bar at " + std::to_string(t);
                    }
                    // Starting at a + 1 compares each pair once and never a number with itself.
                    for (std::size_t b = a + 1; b < numbers.size() && broken.empty(); ++b) {
                        const auto boxB = shownAt(probe, numbers[b].first, t);
                        if (boxB && !apart(*boxA, *boxB)) {
                            broken = "numbers " + std::to_string(a) + " and " + std::to_string(b) + " touch at " +
                                     std::to_string(t);
                        }
                    }
                }
            }
            EXPECT_EQ(broken, "") << c.name << ", " << rows << " rows";
        }
    }
}

// A number wider than any free place near its actor (the damage the hero
// takes around stage 300 runs to nineteen digits, beside monsters taller than
// the row it stands in) still shows whole, on the stage.
TEST(HitEffects, ANumberWithNoFreePlaceStaysOnTheStage) {
    std::vector<testing::AnimationArt> animations = testing::battleArt();
    animations.push_back({.name = "brute.idle",
                          .anchorX = 6,
                          .anchorY = 18,
                          .durations = {2},
                          .frames = {{.rows = testing::block(12, 18, 'R')}}});
    for (const double rows : {35.0, 72.0}) {
        // time and art are declared before the scene, so they are destroyed after it. The scene's
        // clock reads the current timeline, and its art comes from the library.
        testing::ManualTimeline time;
        const testing::ArtFixture art(animations);
        BattleScene s(2, {0, 0, 440, rows * 2}, *art.library, false, [] { return layers::Timeline::current().now(); });
        StageProbe probe(s);
        std::vector<StageProbe::NodeRef> over{probe.hero()};
        // Fills the four slots, so that five actors with the hero crowd the ground and leave
        // little room between them.
        for (std::int64_t slot = 0; slot < 4; ++slot) {
            over.push_back(probe.character("brute", {}, "idle", 0.81f, true, 0));
            const StagePoint at = probe.layout().slots()[static_cast<std::size_t>(slot)];
            over.back()->root()->setPosition({at.x, at.y});
            probe.standMonster(slot, over.back());
        }
        std::vector<LayerRef> numbers;
        // The first value has 19 digits and the second 6. Each goes over each of the five actors
        // at the same begin, and the batch is reset between the two.
        for (const std::int64_t value : {std::int64_t{4140011963760192512}, std::int64_t{263096}}) {
            for (const auto& node : over) {
                const std::size_t before = probe.effects()->sublayers().size();
                probe.number(value, NumberStyle::Kind::normal, *node, 5, true);
                const auto shown = added(probe.effects(), before);
                numbers.insert(numbers.end(), shown.begin(), shown.end());
            }
            probe.resetBatch({});
        }
        // Makes sure that the loop below has something to check.
        ASSERT_FALSE(numbers.empty());
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            const layers::Rect f = numbers[i]->frame();
            const double left = (f.x - probe.layout().bounds().minX()) / probe.scale();
            EXPECT_GE(left, 0) << "number " << i << ", " << rows << " rows";
            // The resting frame is enough here: the test asks where a number is put, not when it
            // shows, so the clock is not run.
            EXPECT_LE(left + f.width / probe.scale(), probe.layout().visibleWidth())
                << "number " << i << ", " << rows << " rows";
        }
    }
}

// A boss as tall as the strip leaves no row free above it: its numbers, three
// digits wide and more, stand off its art (above it where the stage is taller),
// on the stage, and keep apart from each other, through two batches.
TEST(HitEffects, BossNumbersStayOffABossAsTallAsTheStrip) {
    using K = NumberStyle::Kind;
    // 46 x 34 like the shipped bosses, its body in columns 4 to 41.
    std::vector<std::string> body(34, std::string(4, '.') + std::string(38, 'R') + std::string(4, '.'));
    std::vector<testing::AnimationArt> animations = testing::battleArt();
    animations.push_back(
        {.name = "tower.idle", .anchorX = 23, .anchorY = 34, .durations = {2}, .frames = {{.rows = body}}});
    for (const double rows : {35.0, 72.0}) {
        testing::ManualTimeline time;
        const testing::ArtFixture art(animations);
        BattleScene s(2, {0, 0, 440, rows * 2}, *art.library, false, [] { return layers::Timeline::current().now(); });
        StageProbe probe(s);
        probe.setBoss(probe.character("tower", {}, "idle", 0.72f, true, 0));
        const StageProbe::NodeRef boss = probe.boss();
        boss->root()->setPosition({probe.layout().boss().x, probe.layout().boss().y});
        probe.actors()->addSublayer(boss->root());
        // The boss's box is relative to its root, so it is added to the root's column, 240 / 2 =
        // 120, to give stage columns like those of shownAt.
        const double bossLeft = probe.layout().boss().x / 2 + boss->box().minX;
        const Shown bossBox{bossLeft, bossLeft + boss->box().maxX - boss->box().minX, boss->box().minY,
                            boss->box().maxY};
        // A strip of 35 rows with its ground at row 3 has 32 rows above the ground. A boss this
        // tall fills them, which the test needs for its hard case.
        ASSERT_GE(bossBox.top - bossBox.bottom, 32);

        std::vector<LayerRef> numbers;
        const auto show = [&](std::int64_t value, NumberStyle style, double begin, bool stagger) {
            // Counted for each call, so that numbers lists the layers in the order they were asked
            // for; the messages below name them by that index.
            const std::size_t before = probe.effects()->sublayers().size();
            probe.number(value, style, *boss, begin, stagger);
            const auto made = added(probe.effects(), before);
            numbers.insert(numbers.end(), made.begin(), made.end());
        };
        show(273, K::normal, 5, true);
        show(1846, K::critical, 5, true);
        show(13, NumberStyle::spirit(SpiritID::knotling), 5, false);
        // The second batch begins 0.9 seconds after the first, with the placing state reset, yet
        // its numbers must still keep apart from earlier ones that have not yet gone.
        probe.resetBatch({});
        show(122, K::normal, 5.9, true);
        show(99, K::poison, 5.9, false);
        show(20417, K::normal, 5.9, true);
        ASSERT_EQ(numbers.size(), 6u);

        std::string broken;
        for (double t = 5 + 1.0 / 24; t < 9 && broken.empty(); t += 1.0 / 12) {
            // Without the fixture the clock is moved by hand: first the time is set, then the tick
            // lets the timeline handle what has come due by t.
            time.now = t;
            time.timeline.tick(t);
            for (std::size_t a = 0; a < numbers.size() && broken.empty(); ++a) {
                const auto boxA = shownAt(probe, numbers[a], t);
                if (!boxA) {
                    continue;
                }
                // Looser than apart: a number may touch the boss's edge with no gap, and only a
                // real overlap counts.
                const bool clear = boxA->right <= bossBox.left || boxA->left >= bossBox.right ||
                                   boxA->bottom >= bossBox.top || boxA->top <= bossBox.bottom;
                if (!clear) {
                    broken = "number " + std::to_string(a) + " on the boss at " + std::to_string(t);
                }
                if (boxA->left < 0 || boxA->right > probe.layout().visibleWidth()) {
                    broken = "number " + std::to_string(a) + " off the stage at " + std::to_string(t);
                }
                for (std::size_t b = a + 1; b < numbers.size() && broken.empty(); ++b) {
                    const auto boxB = shownAt(probe, numbers[b], t);
                    if (boxB && !apart(*boxA, *boxB)) {
                        broken = "numbers " + std::to_string(a) + " and " + std::to_string(b) + " touch at " +
                                 std::to_string(t);
                    }
                }
            }
        }
        EXPECT_EQ(broken, "") << rows << " rows";
    }
}

// The heal's plus keeps its own place by the hero on a strip-high and a
// panel-high stage: the hero's number of its batch makes way for it, over it
// or under it, without waiting, and a second plus soon after waits for the
// first; whatever shows at the same moment keeps apart.
TEST(HitEffects, TheHealsPlusKeepsItsPlaceByTheHero) {
    using K = NumberStyle::Kind;
    // A hero as tall as the game's, whose number stands where the plus rises.
    std::vector<testing::AnimationArt> animations = testing::battleArt();
    // The hero becomes 13 by 24 cells, with anchorY equal to the height so that the feet stay on
    // the ground. This must happen before the fixture is built from the list.
    for (auto& art : animations) {
        if (art.name == "warrior.idle") {
            art.anchorY = 24;
            for (auto& frame : art.frames) {
                frame.rows = testing::block(13, 24, 'O');
            }
        }
    }
    const testing::ArtFixture art(animations);
    for (const double rows : {35.0, 72.0}) {
        testing::ManualTimeline time;
        BattleScene s(2, {0, 0, 440, rows * 2}, *art.library, false, [] { return layers::Timeline::current().now(); });
        StageProbe probe(s);
        s.setBadges({0, false, BossKind::walkingTower, false, 0.5, 0.3});
        s.setRunning(true);
        // Goes through the scene's own commands rather than the probe, since the number must make
        // way for a plus that comes after it in the same batch. The number without a target is the
        // hero's.
        s.apply({command::Number{std::nullopt, 2631, K::critical}, command::HeroPlus{}}, 5);
        s.apply({command::HeroPlus{}}, 5.5);
        const auto& shown = probe.shownNumbers();
        // Two pluses and one number, read after both batches. The boxes carry their own from and
        // until, so this test need not step through time.
        ASSERT_EQ(shown.size(), 3u) << rows << " rows";
        const double gap = StageProbe::digitWidth();
        int pluses = 0;
        for (std::size_t a = 0; a < shown.size(); ++a) {
            const HitEffects::NumberBox& box = shown[a];
            if (box.plus) {
                ++pluses;
                // The plus is centred on column 30 and may be moved by up to 3 columns. A plus 5
                // wide would belong at floor(27.5) = 27, so 24 to 30 would pass.
                EXPECT_LE(std::abs(box.left - std::floor(30 - (box.right - box.left) / 2)), 3) << rows << " rows";
                // The height has no such leeway: the plus starts 8 rows below the top of the
                // hero's box on both stages.
                EXPECT_EQ(box.bottom, probe.hero()->box().maxY - 8) << rows << " rows";
            } else {
                EXPECT_EQ(box.from, 5) << "the hero's number does not wait, " << rows << " rows";
            }
            for (std::size_t b = a + 1; b < shown.size(); ++b) {
                const HitEffects::NumberBox& other = shown[b];
                // Spans run from from up to but not including until, so a plus that begins just as
                // the other ends does not count as shown with it.
                const bool together = box.from < other.until && other.from < box.until;
                const bool apart = box.left >= other.right + gap || other.left >= box.right + gap ||
                                   box.bottom >= other.top + 1 || other.bottom >= box.top + 1;
                // Boxes may share a place as long as their times do not overlap, so the distance
                // matters only for pairs shown together.
                EXPECT_TRUE(!together || apart) << a << " and " << b << " touch, " << rows << " rows";
            }
        }
        EXPECT_EQ(pluses, 2) << rows << " rows";
    }
}

TEST(HitEffects, HeroWordsHoldBackTheHeroText) {
    struct Case {
        NumberStyle::Kind word;
        double next;
    };
    // The words hold the hero's text back for different times: ice for a whole second, zap for 8
    // twelfths and ink not at all.
    for (const Case c : {Case{NumberStyle::Kind::ice, 11}, Case{NumberStyle::Kind::zap, 10 + 8.0 / 12},
                         Case{NumberStyle::Kind::ink, 10}}) {
        BattleFixture f;
        BattleScene& s = *f.scene;
        StageProbe probe(s);
        probe.number(0, c.word, *probe.hero(), 10, false);
        EXPECT_DOUBLE_EQ(beginOf(probe.effects()->sublayers().back()), 10);
        EXPECT_DOUBLE_EQ(probe.heroTextUntil(), c.next);
        // The hero's next number waits for the word to go, since it would rise on it.
        probe.number(4, NumberStyle::Kind::normal, *probe.hero(), 10, false);
        // 11 for all three words, even where heroTextUntil is earlier: the number waits for the
        // word's own second on the stage, not for that mark.
        EXPECT_DOUBLE_EQ(beginOf(probe.effects()->sublayers().back()), 11);
    }
    BattleFixture dies;
    StageProbe dying = dies.probe();
    // With the hero dying in this batch, the words are dropped altogether: no layer is added and
    // heroTextUntil keeps its starting 0.
    dying.setBatchHeroDies(true);
    for (const auto word : {NumberStyle::Kind::ice, NumberStyle::Kind::zap, NumberStyle::Kind::ink}) {
        dying.number(0, word, *dying.hero(), 1, false);
    }
    EXPECT_TRUE(dying.transientLayers().empty());
    EXPECT_EQ(dying.heroTextUntil(), 0);
}

TEST(HitEffects, NumbersOverTheHeroTakeTheHeroColour) {
    // The number's pixels: the colour that is neither transparent nor the outline.
    auto ink = [](const LayerRef& layer) {
        const auto& bytes = layer->contents()->bytes();
        // Walks the pixels four bytes at a time and returns the first opaque one that is not
        // outline. An image without such a pixel gives a default RGBA, which then fails the
        // comparison.
        for (std::size_t i = 0; i + 3 < bytes.size(); i += 4) {
            const RGBA c(bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3]);
            if (c.a == 255 && c != StageProbe::numberOutline()) {
                return c;
            }
        }
        return RGBA();
    };
    BattleFixture f;
    BattleScene& s = *f.scene;
    StageProbe probe(s);
    probe.number(7, NumberStyle::Kind::normal, *probe.hero(), 1, false);
    EXPECT_EQ(ink(probe.effects()->sublayers().back()), StageProbe::heroNumberColor());
    probe.number(7, NumberStyle::Kind::spore, *probe.hero(), 1, false);
    // The hero's colour replaces that of a normal number only; spore keeps its own green over the
    // hero.
    EXPECT_EQ(ink(probe.effects()->sublayers().back()), RGBA::hex("#7dff9a"));
    const auto rat = f.addMonster(0);
    probe.number(7, NumberStyle::Kind::critical, *rat, 1, false);
    EXPECT_EQ(ink(probe.effects()->sublayers().back()), RGBA::hex("#ffd84d"));
}

TEST(HitEffects, FloatingImagesRiseOrSinkByTheirHeadroom) {
    BattleFixture f;
    BattleScene& s = *f.scene;
    StageProbe probe(s);
    const double canvas = probe.layout().artSize().height;  // 39
    const auto image = NumberFont::image("7", NumberFont::Size::large, RGBA::hex("#ffffff"));
    const double h = image->height();
    struct Case {
        double bottom;
        std::vector<double> offsets;
        double placed;
    };
    const double roomy = 10;
    // The 3 is the rows below the ground. With an image 7 rows high the bottom is 39 - 3 - 7 - 2 =
    // 27, so its top is at 34 of the 36 rows above the ground and two rows remain free.
    const double two = canvas - 3 - h - 2;
    const double tight = canvas - 3 - h - 1;
    // With room the image climbs 6 rows, one a step. With two free rows it stops after 2. With a
    // single one it sinks instead, one row every two steps down to 3, from the place it was given.
    for (const Case& c : {Case{roomy, {0, 1, 2, 3, 4, 5, 6, 6, 6, 6, 6, 6}, roomy},
                          Case{two, {0, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}, two},
                          Case{tight, {0, 0, -1, -1, -2, -2, -3, -3, -3, -3, -3, -3}, canvas - 4 - h}}) {
        probe.floatImage(image, 30, c.bottom, 6, 12, 1);
        const LayerRef layer = probe.effects()->sublayers().back();
        const auto& values = std::get<std::vector<double>>(oneShot(layer)->animations[0].values);
        std::vector<double> art;
        for (const double v : values) {
            art.push_back(v / 2);
        }
        EXPECT_EQ(art, c.offsets) << c.bottom;
        EXPECT_EQ(layer->frame().y, probe.layout().ground() + 2 * c.placed) << c.bottom;
        const auto& fade = oneShot(layer)->animations[1];
        EXPECT_EQ(std::get<std::vector<double>>(fade.values), (std::vector<double>{1, 0.5}));
        // The image stays opaque for ten of its twelve steps and then drops to half opacity.
        EXPECT_DOUBLE_EQ(fade.keyTimes[1], 10.0 / 12);
    }
}

TEST(HitEffects, HitReactionsAndCues) {
    BattleFixture f;
    BattleScene& s = *f.scene;
    StageProbe probe(s);
    const auto rat = f.addMonster(0);
    probe.hitFlash(*rat, 2, false);
    // The last argument marks a spirit's hit. It uses another animation key, so both flashes stand
    // on the body at once and neither replaces the other.
    probe.hitFlash(*rat, 3, true);
    EXPECT_EQ(probe.batchHitFlashes().at(rat.get()),
              (std::vector<StageProbe::HitFlash>{{2, "once", "hit"}, {3, "spiritHit", "hit"}}));
    EXPECT_NE(rat->body()->animation("once"), nullptr);
    EXPECT_NE(rat->body()->animation("spiritHit"), nullptr);

    // A cue with the hit before its begin is a spirit's; a second one with the same begin replaces it.
    probe.hitCue(*rat, 3, 2);
    // The entry for begin 3 changes from "hit" to "cue" in place, so the record still has two
    // entries after two cues.
    probe.hitCue(*rat, 3, 2);
    EXPECT_EQ(probe.batchHitFlashes().at(rat.get()),
              (std::vector<StageProbe::HitFlash>{{2, "once", "hit"}, {3, "spiritHit", "cue"}}));
    // Hit and begin coincide, so this cue is not taken for a spirit's and uses the key "once". No
    // entry begins at 4 yet, so it is added at the end.
    probe.hitCue(*rat, 4, 4);
    EXPECT_EQ(probe.batchHitFlashes().at(rat.get()).back(), (StageProbe::HitFlash{4, "once", "cue"}));

    // A boss without its own hit frames flashes white and records nothing; one with them plays "hit".
    probe.setBoss(probe.character("lich", {}, "idle", 0.72f, true, 0));
    probe.hitFlash(*probe.boss(), 2, false);
    EXPECT_EQ(probe.batchHitFlashes().at(probe.boss().get()), (std::vector<StageProbe::HitFlash>{{2, "once", "hit"}}));
    EXPECT_EQ(probe.boss()->body()->animation("flash"), nullptr);
    probe.setBoss(probe.character("bug", {}, "idle", 0.72f, true, 0));
    probe.hitFlash(*probe.boss(), 2, true);
    EXPECT_FALSE(probe.batchHitFlashes().contains(probe.boss().get()));
    EXPECT_NE(probe.boss()->body()->animation("spiritFlash"), nullptr);
}

TEST(HitEffects, FlinchLeansUnlessMotionIsReduced) {
    // Reduced motion takes away only the lean; the flash on the body must appear in both rounds.
    for (const bool reduce : {false, true}) {
        BattleFixture f;
        BattleScene& s = *f.scene;
        StageProbe probe(s);
        probe.setReduceMotionFlag(reduce);
        probe.flinch(4);
        EXPECT_NE(probe.hero()->body()->animation("flash"), nullptr);
        const auto* lean = testing::keyframes(probe.hero()->root(), "lean");
        EXPECT_EQ(lean != nullptr, !reduce);
        if (lean) {
            // In stage points: 2 to the left is one art column at scale 2. Being additive, the
            // lean shifts the hero from wherever the root stands instead of setting its position.
            EXPECT_EQ(std::get<std::vector<double>>(lean->values), (std::vector<double>{-2, -2, -2}));
            EXPECT_DOUBLE_EQ(lean->beginTime, 4);
            EXPECT_DOUBLE_EQ(lean->duration, 0.25);
            EXPECT_TRUE(lean->additive);
        }
    }
}

TEST(HitEffects, SheetsGoInFrontOrBehindTheSpirits) {
    BattleFixture f;
    BattleScene& s = *f.scene;
    StageProbe probe(s);
    const std::vector<std::vector<IceArt::Pixel>> frames{{{30, 5, RGBA::hex("#ffffff")}},
                                                         {{31, 6, RGBA::hex("#ffffff")}}};
    probe.overMonsters(frames, 1);
    // A sheet shows each frame for a twelfth of a second, so two frames last 2 / 12.
    EXPECT_EQ(oneShot(probe.effects()->sublayers().back())->duration, 2.0 / 12);
    probe.streak(120, 1);
    // The streak goes among the actors, not the effects, because its z position must order it
    // against the spirits there.
    const LayerRef streak = probe.actors()->sublayers().back();
    EXPECT_EQ(streak->zPosition(), StageProbe::behindSpiritsZ);
    ASSERT_NE(oneShot(streak), nullptr);
    const std::size_t count = probe.effects()->sublayers().size();
    // A sheet without frames adds no layer at all, so the count taken after the streak stays the
    // same.
    probe.overMonsters({}, 1);
    EXPECT_EQ(probe.effects()->sublayers().size(), count);
}

}  // namespace
}  // namespace kestrovan
