/*
 * Plays single status effects on a fresh battle scene through the probe and inspects the layers
 * and animations they leave. Begin times are plain numbers in seconds, and opacities are read at a
 * chosen moment with presented(), so no test waits for a clock. New layers are found at the back
 * of their parent's sublayers, which makes the order of the calls and checks matter.
 */
#include "BattleArt.h"

#include "backdrop/RuinsArt.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace kestrovan {
namespace {

using layers::LayerRef;
using testing::BattleFixture;
using testing::oneShot;
using testing::StageProbe;

TEST(StatusEffects, LevelUpPillarTextAndHeroTextHold) {
    BattleFixture f;
    BattleScene& s = *f.scene;
    StageProbe probe(s);
    probe.levelUp(3);
    EXPECT_DOUBLE_EQ(probe.heroTextUntil(), 3 + 20.0 / 12);
    // The number asks for second 3 but must wait for the hero text to end, 20 twelfths later at
    // about 4.67.
    probe.number(5, NumberStyle::Kind::normal, *probe.hero(), 3, false);
    EXPECT_DOUBLE_EQ(oneShot(probe.effects()->sublayers().back())->beginTime, 3 + 20.0 / 12);
    EXPECT_EQ(probe.burstCount(), 2);
    EXPECT_NE(probe.pendingBadge()->animation("levelUp"), nullptr);

    const LayerRef pillar = probe.pools()->sublayers().back();
    // The picture is 32 pixels square and drawn at two points a pixel, hence 64.
    EXPECT_EQ(pillar->frame(), (layers::Rect{0, probe.layout().ground() + 6, 64, 64}));
    const auto& image = *probe.icons().at("pillar");
    auto alphaRow = [&](int row) {
        std::vector<int> out;
        for (int c = 0; c < 32; ++c) {
            out.push_back(image.bytes()[static_cast<std::size_t>((row * 32 + c) * 4 + 3)]);
        }
        return out;
    };
    std::vector<int> bottom(32, 0);
    std::vector<int> top(32, 0);
    for (int c = 0; c < 32; ++c) {
        // Three nested bands, mirrored about the middle: column 10 gives 120, column 6 gives 80,
        // column 3 gives 40 and column 0 nothing. The top row keeps only a narrow band at 40.
        bottom[c] = c >= 8 && c <= 23 ? 120 : (c >= 5 && c <= 26 ? 80 : (c >= 2 && c <= 29 ? 40 : 0));
        top[c] = c >= 9 && c <= 22 ? 40 : 0;
    }
    // Image rows count from the top, so row 31 is the foot of the pillar.
    EXPECT_EQ(alphaRow(31), bottom);
    EXPECT_EQ(alphaRow(0), top);

    // The rim light flickers on both sides of the hero in its offset layer.
    std::size_t lights = 0;
    for (const LayerRef& layer : probe.hero()->offset()->sublayers()) {
        // Sublayers without a one-shot animation are the sprite's own and are not counted.
        if (const auto* group = oneShot(layer)) {
            ++lights;
            EXPECT_DOUBLE_EQ(group->duration, 8.0 / 12);
        }
    }
    EXPECT_EQ(lights, 2u);
}

TEST(StatusEffects, InkCloudsReplaceAndClear) {
    BattleFixture f;
    BattleScene& s = *f.scene;
    StageProbe probe(s);
    // A count of zero makes no cloud at all, whether or not one is already showing.
    probe.inkCloud(0, 1);
    EXPECT_EQ(probe.inkLayer(), nullptr);

    probe.inkCloud(2, 1);
    const LayerRef first = probe.inkLayer();
    ASSERT_NE(first, nullptr);
    EXPECT_DOUBLE_EQ(oneShot(first)->duration, 2);
    probe.inkCloud(0, 5);  // nothing: the cloud stays
    EXPECT_EQ(probe.inkLayer(), first);
    probe.inkCloud(std::numeric_limits<std::int64_t>::max(), 1);  // a damaged count lasts an hour
    EXPECT_DOUBLE_EQ(oneShot(probe.inkLayer())->duration, 3600);
    // The old cloud leaves at once when a new one replaces it, although its own two seconds are
    // not over.
    EXPECT_EQ(first->superlayer(), nullptr);
    probe.inkCloud(2, 1);
    const LayerRef replaced = probe.inkLayer();
    probe.inkCloud(1, 2);
    EXPECT_EQ(replaced->superlayer(), nullptr);
    // Leaving the effects layer is not enough: the transient map holds a reference under the
    // layer's address, so its entry must go too.
    EXPECT_FALSE(probe.transientLayers().contains(first.get()));
    EXPECT_FALSE(probe.transientLayers().contains(replaced.get()));
    EXPECT_EQ(probe.inkBegin(), 2);

    // Cleared before its begin: gone at once; after it: fades 0.5, 0 and holds.
    const LayerRef second = probe.inkLayer();
    // The current cloud begins at 2, so 1.5 falls before it has shown and there is nothing to
    // fade.
    probe.clearInk(1.5);
    EXPECT_EQ(second->superlayer(), nullptr);
    EXPECT_EQ(probe.inkLayer(), nullptr);
    EXPECT_FALSE(probe.inkBegin());

    probe.inkCloud(1, 4);
    const LayerRef third = probe.inkLayer();
    probe.clearInk(4.5);
    EXPECT_EQ(third->superlayer(), probe.effects());
    EXPECT_DOUBLE_EQ(third->presented(4.5).opacity, 0.5);
    EXPECT_DOUBLE_EQ(third->presented(4.6).opacity, 0);
    // The cloud would run from 4 to 5. At 4.95 it is still within that time, so this fails if the
    // fade ends without holding its last value and the ink shows again.
    EXPECT_DOUBLE_EQ(third->presented(4.95).opacity, 0);
}

TEST(StatusEffects, PulseAndVenomBlink) {
    BattleFixture f;
    BattleScene& s = *f.scene;
    StageProbe probe(s);
    const LayerRef ring = layers::Layer::make();
    probe.pulse(ring, 1);
    // Pulses are refused while the stage is not running; the flag set next allows them without
    // starting the stage's loops.
    EXPECT_FALSE(ring->hasAnimations());
    probe.setRunningFlag(true);
    probe.pulse(ring, 1);
    // A missing layer is accepted and ignored.
    probe.pulse(nullptr, 1);
    const auto* pulse = testing::keyframes(ring, "pulse");
    ASSERT_NE(pulse, nullptr);
    EXPECT_EQ(std::get<std::vector<double>>(pulse->values), (std::vector<double>{1, 0.35}));
    EXPECT_DOUBLE_EQ(pulse->duration, 4.0 / 12);

    probe.blinkVenomRim(1);  // no rim: nothing
    probe.setVenomRim({layers::Layer::make(), layers::Layer::make()});
    probe.blinkVenomRim(2);
    probe.blinkVenomRim(7);
    for (const LayerRef& rim : probe.venomRim()) {
        const auto* blink = testing::keyframes(rim, "venom");
        ASSERT_NE(blink, nullptr);
        // The call at 7 must leave the blink begun at 2 in place, so repeated calls do not restart
        // its rhythm.
        EXPECT_DOUBLE_EQ(blink->beginTime, 2);
        EXPECT_EQ(blink->repeatCount, layers::repeatForever);
    }
}

TEST(StatusEffects, GlintDropsTheItemAtTheFrontActor) {
    struct Case {
        std::vector<std::int64_t> slots;
        const char* color;
        Rarity rarity;
    };
    // Slot 3 is added before slot 2, so the expected place follows the slot and not the order of
    // arrival. With no monsters the item falls at a fixed 34.
    for (const Case& c : {Case{{}, "#c8cbe8", Rarity::common}, Case{{3, 2}, "#ffd84d", Rarity::legendary}}) {
        BattleFixture f;
        BattleScene& s = *f.scene;
        StageProbe probe(s);
        for (const auto slot : c.slots) {
            f.addMonster(slot);
        }
        probe.glint(c.rarity, 1);
        const LayerRef container = probe.effects()->sublayers().back();
        ASSERT_EQ(container->sublayers().size(), 2u);
        const double x = c.slots.empty() ? 34 : 142 + probe.monsters().at(2)->box().minX;
        const auto pool = StaticArt::pool(x + 9, 0.5, 12, 3, c.color);
        // Pool and item positions are in art pixels and double into points. The pool is centred 9
        // pixels right of the item's left edge and lies first, beneath it.
        EXPECT_EQ(container->sublayers()[0]->frame().x, 2 * pool->x);
        EXPECT_EQ(container->sublayers()[0]->contents()->bytes(), pool->image->bytes());
        const LayerRef item = container->sublayers()[1];
        EXPECT_EQ(item->frame().x, 2 * x);
        ASSERT_NE(item->animation("fall"), nullptr);
        EXPECT_DOUBLE_EQ(oneShot(container)->duration, 19.0 / 12);
    }
}

TEST(StatusEffects, FreezeHidesTheHeroWhileTheIceShows) {
    BattleFixture f;
    BattleScene& s = *f.scene;
    StageProbe probe(s);
    // Counted beforehand so that the layers the freeze adds can be told from those already there.
    const std::size_t before = probe.effects()->sublayers().size();
    probe.freezeHero(2);
    for (const LayerRef& part : {probe.hero()->body(), probe.hero()->glow(), probe.hero()->rim()}) {
        const auto* freeze = testing::keyframes(part, "freeze");
        ASSERT_NE(freeze, nullptr);
        EXPECT_DOUBLE_EQ(freeze->duration, 1);
        EXPECT_DOUBLE_EQ(part->presented(2.95).opacity, 0);
        // The freeze spans 2 to 3. At its end each part returns to its own opacity, which need not
        // be 1.
        EXPECT_DOUBLE_EQ(part->presented(3.0).opacity, part->opacity());
    }
    const auto& added = probe.effects()->sublayers();
    ASSERT_EQ(added.size(), before + 2);  // the frozen picture and the ice
    for (std::size_t i = before; i < added.size(); ++i) {
        EXPECT_DOUBLE_EQ(oneShot(added[i])->duration, 1);
        EXPECT_DOUBLE_EQ(added[i]->presented(2.0).opacity, 1);
        // The added layers stay fully opaque while the hero's parts are still at 0, so the hero
        // never vanishes before the ice ends.
        EXPECT_DOUBLE_EQ(added[i]->presented(2.95).opacity, 1);
    }
    // The frozen picture covers the hero's picture, three rows higher.
    const layers::Rect body = probe.hero()->body()->frame();
    const layers::Rect frozen = added[before]->frame();
    // The body's frame is relative to the hero's root, while the frozen picture lies in the
    // effects layer, so the root's position is added.
    EXPECT_EQ(frozen.x, probe.hero()->root()->position().x + body.x);
    EXPECT_EQ(frozen.y, probe.hero()->root()->position().y + body.y + 6);
}

TEST(StatusEffects, HealFlashAndEdgeLightRideOnTheSprite) {
    BattleFixture f;
    BattleScene& s = *f.scene;
    StageProbe probe(s);
    const auto rat = f.addMonster(0);
    probe.healFlash(*rat, 1);
    const LayerRef flash = rat->offset()->sublayers().back();
    EXPECT_EQ(flash->frame(), rat->body()->frame());
    EXPECT_DOUBLE_EQ(oneShot(flash)->duration, 0.25);
    probe.edgeLight(*rat, RGBA::hex("#29e3ff"), {1, 0.5}, 1);
    const LayerRef light = rat->offset()->sublayers().back();
    const auto& fade = oneShot(light)->animations[0];
    // The values passed in become the keyframes unchanged; two of them last 4 twelfths of a
    // second.
    EXPECT_EQ(std::get<std::vector<double>>(fade.values), (std::vector<double>{1, 0.5}));
    EXPECT_DOUBLE_EQ(oneShot(light)->duration, 4.0 / 12);
}

}  // namespace
}  // namespace kestrovan
