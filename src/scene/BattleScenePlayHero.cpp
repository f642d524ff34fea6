// The hero's commands: what the hero shows when struck, stung, frozen, inked
// or poisoned, its death and respawn, its level-up glow and its shield.

#include "hibit/EffectArt.h"
#include "scene/BattleScene.h"
#include "scene/BeachEffectArt.h"
#include "scene/StageColors.h"

#include <cmath>

namespace kestrovan {

void BattleScene::play(const command::HeroPlus& /*c*/, double now, double /*hit*/) {
    if (const auto image = icon("plus", [] { return EffectArt::buffer(EffectArt::plus(), 2); })) {
        hits_.heroPlus(image, 30, hero->box().maxY - 8, 4, 9, now);
    }
}

void BattleScene::play(const command::HeroWhiteFlash& /*c*/, double now, double /*hit*/) {
    const BakedFrameRef f = library.frame(hero->sprite(), "idle", 0, hero->remap(), BakeMode::white);
    hero->flash({f}, {4}, now, "flash");
    hits_.whiteFlash(now);
}

void BattleScene::play(const command::HeroDeath& /*c*/, double now, double /*hit*/) {
    status_.clearInk(now);
    // The hero falls when the killing blow lands, not before it, and the
    // fight's numbers go as its tomb rises.
    const double fall = bugStrike.value_or(now);
    heroDied(running, fall);
    if (running) {
        hits_.endFrom(fall, fall + heroFallSeconds);
    }
}

void BattleScene::play(const command::HeroRespawn& /*c*/, double now, double /*hit*/) {
    heroRespawned(running, now);
}

void BattleScene::play(const command::HeroGlow& /*c*/, double now, double /*hit*/) {
    if (running) {
        status_.levelUp(now);
    }
}

void BattleScene::play(const command::HeroFlash& /*c*/, double now, double /*hit*/) {
    const double s = bugStrike.value_or(now);
    if (heroBusyUntil <= s) {
        hits_.flinch(s);
    } else {
        move(hero->root(), "position.x", {-1, -1, 0}, 1, s, "knock", false);
    }
}

void BattleScene::play(const command::HeroBlink& /*c*/, double now, double /*hit*/) {
    blink(*hero, {0.2f, 1.0f, 0.2f, 1.0f}, {1, 1, 1, 2}, bugStrike.value_or(now));
}

void BattleScene::play(const command::HeroFreeze& /*c*/, double now, double /*hit*/) {
    if (running && !batchHeroDies) {
        status_.freezeHero(bugStrike.value_or(now));
    }
}

void BattleScene::play(const command::HeroZap& /*c*/, double /*now*/, double hit) {
    if (!running || batchHeroDies) {
        return;
    }
    std::vector<std::vector<IceArt::Pixel>> frames;
    const int m = static_cast<int>(std::trunc(hero->box().maxX));
    for (int i = 0; i < 3; ++i) {
        frames.push_back(ZapArt::pixels({HiBitLayout::slotXs[0] + 1, 9}, {m + 2, 10}, i));
    }
    hits_.behindSpirits(frames, hit, behindSpiritsZ);
}

void BattleScene::play(const command::HeroInk& c, double now, double /*hit*/) {
    if (running && !batchHeroDies) {
        status_.inkCloud(c.seconds, batchInkAt.value_or(now));
    }
}

void BattleScene::play(const command::HeroInkClear& /*c*/, double now, double /*hit*/) {
    status_.clearInk(now);
}

void BattleScene::play(const command::HeroPoison& c, double /*now*/, double /*hit*/) {
    if (c.on) {
        showVenomRim();
    } else {
        removeVenomRim();
    }
}

void BattleScene::play(const command::Shield& c, double now, double /*hit*/) {
    if (c.cue == ShieldCue::on) {
        showShield();
        if (running && shieldRing) {
            status_.pulse(shieldRing, now);
        }
    } else if (c.cue == ShieldCue::pulse) {
        if (shieldRing) {
            status_.pulse(shieldRing, now);
        }
    } else if (shieldRing) {
        if (running) {
            hits_.burst(center(*hero), stage::cyan, 1.0, now);
        }
        shieldRing->removeFromSuperlayer();
        shieldRing.reset();
    }
}

}  // namespace kestrovan
