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

TEST(StatusEffects, LevelUpPillarTextAndHeroTextHold) {
    BattleFixture f;
    BattleScene& s = *f.scene;
    s.levelUp(3);
    EXPECT_DOUBLE_EQ(s.heroTextUntil, 3 + 20.0 / 12);
    s.number(5, NumberStyle::Kind::normal, *s.hero, 3, false);
    EXPECT_DOUBLE_EQ(oneShot(s.effects->sublayers().back())->beginTime, 3 + 20.0 / 12);
    EXPECT_EQ(s.burstCount, 2);
    EXPECT_NE(s.pendingBadge->animation("levelUp"), nullptr);

    const LayerRef pillar = s.pools->sublayers().back();
    EXPECT_EQ(pillar->frame(), (layers::Rect{0, s.layout().ground() + 6, 64, 64}));
    const auto& image = *s.icons.at("pillar");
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
        bottom[c] = c >= 8 && c <= 23 ? 120 : (c >= 5 && c <= 26 ? 80 : (c >= 2 && c <= 29 ? 40 : 0));
        top[c] = c >= 9 && c <= 22 ? 40 : 0;
    }
    EXPECT_EQ(alphaRow(31), bottom);
    EXPECT_EQ(alphaRow(0), top);

    // The rim light flickers on both sides of the hero in its offset layer.
    std::size_t lights = 0;
    for (const LayerRef& layer : s.hero->offset()->sublayers()) {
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
    s.inkCloud(0, 1);
    EXPECT_EQ(s.inkLayer, nullptr);

    s.inkCloud(2, 1);
    const LayerRef first = s.inkLayer;
    ASSERT_NE(first, nullptr);
    EXPECT_DOUBLE_EQ(oneShot(first)->duration, 2);
    s.inkCloud(0, 5);  // nothing: the cloud stays
    EXPECT_EQ(s.inkLayer, first);
    s.inkCloud(std::numeric_limits<std::int64_t>::max(), 1);  // a damaged count lasts an hour
    EXPECT_DOUBLE_EQ(oneShot(s.inkLayer)->duration, 3600);
    EXPECT_EQ(first->superlayer(), nullptr);
    s.inkCloud(2, 1);
    const LayerRef replaced = s.inkLayer;
    s.inkCloud(1, 2);
    EXPECT_EQ(replaced->superlayer(), nullptr);
    EXPECT_FALSE(s.transientLayers.contains(first.get()));
    EXPECT_FALSE(s.transientLayers.contains(replaced.get()));
    EXPECT_EQ(s.inkBegin, 2);

    // Cleared before its begin: gone at once; after it: fades 0.5, 0 and holds.
    const LayerRef second = s.inkLayer;
    s.clearInk(1.5);
    EXPECT_EQ(second->superlayer(), nullptr);
    EXPECT_EQ(s.inkLayer, nullptr);
    EXPECT_FALSE(s.inkBegin);

    s.inkCloud(1, 4);
    const LayerRef third = s.inkLayer;
    s.clearInk(4.5);
    EXPECT_EQ(third->superlayer(), s.effects);
    EXPECT_DOUBLE_EQ(third->presented(4.5).opacity, 0.5);
    EXPECT_DOUBLE_EQ(third->presented(4.6).opacity, 0);
    EXPECT_DOUBLE_EQ(third->presented(4.95).opacity, 0);
}

TEST(StatusEffects, PulseAndVenomBlink) {
    BattleFixture f;
    BattleScene& s = *f.scene;
    const LayerRef ring = layers::Layer::make();
    s.pulse(ring, 1);
    EXPECT_FALSE(ring->hasAnimations());
    s.running = true;
    s.pulse(ring, 1);
    s.pulse(nullptr, 1);
    const auto* pulse = testing::keyframes(ring, "pulse");
    ASSERT_NE(pulse, nullptr);
    EXPECT_EQ(std::get<std::vector<double>>(pulse->values), (std::vector<double>{1, 0.35}));
    EXPECT_DOUBLE_EQ(pulse->duration, 4.0 / 12);

    s.blinkVenomRim(1);  // no rim: nothing
    s.venomRim = {layers::Layer::make(), layers::Layer::make()};
    s.blinkVenomRim(2);
    s.blinkVenomRim(7);
    for (const LayerRef& rim : s.venomRim) {
        const auto* blink = testing::keyframes(rim, "venom");
        ASSERT_NE(blink, nullptr);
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
    for (const Case& c : {Case{{}, "#c8cbe8", Rarity::common}, Case{{3, 2}, "#ffd84d", Rarity::legendary}}) {
        BattleFixture f;
        BattleScene& s = *f.scene;
        for (const auto slot : c.slots) {
            f.addMonster(slot);
        }
        s.glint(c.rarity, 1);
        const LayerRef container = s.effects->sublayers().back();
        ASSERT_EQ(container->sublayers().size(), 2u);
        const double x = c.slots.empty() ? 34 : 142 + s.monsters.at(2)->box().minX;
        const auto pool = StaticArt::pool(x + 9, 0.5, 12, 3, c.color);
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
    const std::size_t before = s.effects->sublayers().size();
    s.freezeHero(2);
    for (const LayerRef& part : {s.hero->body(), s.hero->glow(), s.hero->rim()}) {
        const auto* freeze = testing::keyframes(part, "freeze");
        ASSERT_NE(freeze, nullptr);
        EXPECT_DOUBLE_EQ(freeze->duration, 1);
        EXPECT_DOUBLE_EQ(part->presented(2.95).opacity, 0);
        EXPECT_DOUBLE_EQ(part->presented(3.0).opacity, part->opacity());
    }
    const auto& added = s.effects->sublayers();
    ASSERT_EQ(added.size(), before + 2);  // the frozen picture and the ice
    for (std::size_t i = before; i < added.size(); ++i) {
        EXPECT_DOUBLE_EQ(oneShot(added[i])->duration, 1);
        EXPECT_DOUBLE_EQ(added[i]->presented(2.0).opacity, 1);
        EXPECT_DOUBLE_EQ(added[i]->presented(2.95).opacity, 1);
    }
    // The frozen picture covers the hero's picture, three rows higher.
    const layers::Rect body = s.hero->body()->frame();
    const layers::Rect frozen = added[before]->frame();
    EXPECT_EQ(frozen.x, s.hero->root()->position().x + body.x);
    EXPECT_EQ(frozen.y, s.hero->root()->position().y + body.y + 6);
}

TEST(StatusEffects, HealFlashAndEdgeLightRideOnTheSprite) {
    BattleFixture f;
    BattleScene& s = *f.scene;
    const auto rat = f.addMonster(0);
    s.healFlash(*rat, 1);
    const LayerRef flash = rat->offset()->sublayers().back();
    EXPECT_EQ(flash->frame(), rat->body()->frame());
    EXPECT_DOUBLE_EQ(oneShot(flash)->duration, 0.25);
    s.edgeLight(*rat, RGBA::hex("#29e3ff"), {1, 0.5}, 1);
    const LayerRef light = rat->offset()->sublayers().back();
    const auto& fade = oneShot(light)->animations[0];
    EXPECT_EQ(std::get<std::vector<double>>(fade.values), (std::vector<double>{1, 0.5}));
    EXPECT_DOUBLE_EQ(oneShot(light)->duration, 4.0 / 12);
}

}  // namespace
}  // namespace kestrovan
