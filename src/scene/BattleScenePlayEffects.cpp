// The effects' commands: the hero's blow flashing on its target, bursts,
// coins, stars and skulls, tints, the floating numbers and an item's glint.

#include "hibit/EffectArt.h"
#include "scene/BattleScene.h"
#include "scene/EffectGroups.h"
#include "scene/StageColors.h"

namespace kestrovan {

// Passes the effects' commands on to the hit and status effects, finding targets through node(),
// so a command for an empty slot does nothing. Bursts and coins wait for a spirit still on its
// way, while numbers pick their start from times other commands left in the batch. Sprites without
// a colour of their own use rose.
RGBA BattleScene::colorOf(const SpriteNode& node) {
    const auto& table = monsterColor();
    const auto found = table.find(node.sprite());
    return found == table.end() ? stage::rose : found->second;
}

void BattleScene::play(const command::BugHit& c, double /*now*/, double hit) {
    if (NodeRef n = node(c.slot)) {
        hits_.hitFlash(*n, hit, false);
    }
}

void BattleScene::play(const command::Burst& c, double /*now*/, double hit) {
    // A slot listed in batchFading gets no burst, though its node may still be found.
    if (NodeRef n = node(c.slot); n && !batchFading.contains(c.slot)) {
        hits_.burst(center(*n), colorOf(*n), 1.0, landing(c.slot, hit));
    }
}

void BattleScene::play(const command::Coin& c, double /*now*/, double hit) {
    if (NodeRef n = node(c.slot)) {
        hits_.coin(n->root()->position().x / scale_ + 9, landing(c.slot, hit));
    }
}

void BattleScene::play(const command::Star& c, double /*now*/, double hit) {
    if (NodeRef n = node(c.slot)) {
        if (const auto image = icon("star", [] { return EffectArt::buffer(EffectArt::star(), 1); })) {
            hits_.mark(image, *n, 6, hit);
        }
    }
}

void BattleScene::play(const command::Skull& c, double /*now*/, double hit) {
    if (NodeRef n = node(c.slot)) {
        if (const auto image = icon("skull", [] { return EffectArt::buffer(EffectArt::skull(), 1); })) {
            hits_.mark(image, *n, 8, hit);
        }
    }
}

void BattleScene::play(const command::Tint& c, double /*now*/, double hit) {
    if (NodeRef n = node(c.slot)) {
        status_.edgeLight(*n, stage::venom, {0.9f, 0.4f, 0.9f, 0.4f}, hit);
    }
}

void BattleScene::play(const command::Number& c, double now, double hit) {
    // A number without a slot belongs to the hero. Zap numbers start at the hit, ink numbers when
    // the ink lands, and the others when the enemy's blow strikes; the last two fall back to now
    // if no time was recorded.
    if (!c.slot) {
        const auto kind = c.style.kind();
        using K = NumberStyle::Kind;
        const double start = kind == K::zap || kind == K::zapDamage ? hit
                             : kind == K::ink                       ? batchInkAt.value_or(now)
                                                                    : bugStrike.value_or(now);
        hits_.number(c.value, c.style, *hero, start, true);
    } else if (NodeRef n = node(*c.slot)) {
        double start = hit;
        if (c.style.kind() == NumberStyle::Kind::heal && batchHealAt.contains(*c.slot)) {
            // A heal number starts one step after the heal recorded for its slot, whatever hit
            // says.
            start = batchHealAt.at(*c.slot) + stage::step;
        }
        hits_.number(c.value, c.style, *n, start, true);
    }
}

// Covers the monsters only, not the boss, and skips the one that exploded. With a value of 5 and a
// capped entry of 3 for slot 2, slot 2 shows 3 in the capped style and the others show 5 in the
// small one.
void BattleScene::play(const command::ExplosionNumbers& c, double /*now*/, double hit) {
    const auto targets = monsters;
    for (const auto& [slot, n] : targets) {
        if (slot == c.source) {
            continue;
        }
        const auto capped = c.capped.find(slot);
        if (capped != c.capped.end()) {
            hits_.number(capped->second, NumberStyle::Kind::capped, *n, hit, true);
        } else {
            hits_.number(c.value, NumberStyle::Kind::small, *n, hit, true);
        }
    }
}

void BattleScene::play(const command::ItemGlint& c, double now, double /*hit*/) {
    status_.glint(c.rarity, now);
}

}  // namespace kestrovan
