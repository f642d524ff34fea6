// The boss's commands: its arrival, rage, defeat and leaving, and the moves
// of the bosses that have their own (the tower's crack, the brood, the
// troll's regeneration, the octopus's ink, the lich's soul bolt).

#include "hibit/FrameTiming.h"
#include "scene/BattleScene.h"
#include "scene/DungeonEffectArt.h"
#include "scene/EffectGroups.h"
#include "scene/SpiritLayer.h"
#include "scene/StageColors.h"

#include <algorithm>

namespace kestrovan {

// Carries out the boss's commands, changing the scene's state even when it is not running and
// adding the movement only when it is. The boss answers to slot 0, and commands that need it
// return early when it is absent or of another kind. Several handlers leave times behind for the
// rest of the batch: bugStrike and batchInkAt tell the hero's effects and numbers when to start.
// The order of commands in a batch therefore matters.
bool BattleScene::bossIs(const char* sprite) const {
    return boss && boss->sprite() == sprite;
}

void BattleScene::trollCue(const std::string& animation, double hit) {
    if (!bossIs("troll") || bossEnraged) {
        return;
    }
    // Remembered so that a later bugAttack in the batch can start the cue again after the attack,
    // instead of letting the two overlap.
    batchBossCue = std::pair{animation, hit};
    boss->once(animation, hit, false, std::nullopt, "regen");
    replayHitFlashes(*boss);
}

// Monsters still on stage are sent off and their slots emptied before the boss is added, since it
// takes over slot 0.
void BattleScene::play(const command::BossEnter& c, double now, double /*hit*/) {
    endSpiritStrikes(now);
    bossKind = c.kind;
    bossCracked = false;
    for (const auto& [slot, n] : monsters) {
        slideOut(n, running, now);
    }
    monsters.clear();
    batchDeaths.reset();
    bossEnraged = false;
    addBoss();
    if (running && boss) {
        boss->startLoop(now, 0, false);
        if (slideIn) {
            slide(*boss, now, false);
        }
    }
}

void BattleScene::play(const command::BossRage& /*c*/, double now, double /*hit*/) {
    if (!boss) {
        return;
    }
    // Must come before setBossPool, which picks the pool's colour and opacity from this flag. It
    // also makes later troll cues return early and keeps the tower from changing to its cracked
    // loop.
    bossEnraged = true;
    boss->setGlowStrength(0.9f);
    boss->glow()->setOpacity(0.9);
    boss->setLoop("rage", std::nullopt);
    statics.setBoss(true, true);
    setBossPool();
    if (running) {
        boss->startLoop(now, 0, true);
        shake(now);
    }
}

void BattleScene::play(const command::BossDefeated& /*c*/, double now, double /*hit*/) {
    status_.clearInk(now);
    if (!boss) {
        return;
    }
    // The local handle keeps the node for its burst and death, while clearing boss stops later
    // commands from finding it.
    NodeRef n = boss;
    boss.reset();
    // The defeat waits for a spirit still on its way to slot 0: with now at 3.0 and an arrival at
    // 3.5, the burst, shake, death and the brood's leaving all start at 3.5.
    const double b = spiritArrivals.contains(0) ? spiritArrivals.at(0) : now;
    if (running) {
        const auto at = center(*n);
        hits_.burst(at, colorOf(*n), 2.0, b);
        hits_.burst(at, stage::gold, 1.5, b);
        shake(b);
    }
    bossGoneAt = die(n, b, running, std::nullopt);
    if (bossPool) {
        bossPool->removeFromSuperlayer();
        bossPool.reset();
    }
    statics.setBoss(false, false);
    leaveBrood(running, b);
}

void BattleScene::play(const command::BossLeave& /*c*/, double now, double /*hit*/) {
    status_.clearInk(now);
    // A boss that has just killed the hero lands its blow before it goes.
    const double b = batchHeroDies ? bugStrike.value_or(now) : now;
    if (boss) {
        const double gone = slideOut(boss, running, b);
        // When not running, the time is now, even if the blow that delayed the leaving lies later.
        bossGoneAt = running ? gone : now;
    }
    boss.reset();
    leaveBrood(running, b);
    if (bossPool) {
        bossPool->removeFromSuperlayer();
        bossPool.reset();
    }
    statics.setBoss(false, false);
}

void BattleScene::play(const command::BossCrack& /*c*/, double now, double hit) {
    if (!bossIs("tower")) {
        return;
    }
    // Recorded even for an enraged boss, whose loop is then left alone.
    bossCracked = true;
    if (bossEnraged) {
        return;
    }
    boss->setLoop("cracked", std::nullopt);
    if (running) {
        boss->startLoop(now, 0, true);
        cue(*boss, hit, "crack");
    }
}

void BattleScene::play(const command::BossBrood& /*c*/, double /*now*/, double hit) {
    if (!boss) {
        return;
    }
    const SpriteNode::Track& t = boss->once("cue", hit, false, std::nullopt, "brood");
    const auto n = static_cast<std::int64_t>(t.timing.durations.size());
    // This is the start of the cue's last frame, not its end: with three frames, it is the time at
    // which frame index 2 begins.
    batchBroodEnd = hit + t.timing.start(n - 1);
}

void BattleScene::play(const command::BossRegen& /*c*/, double /*now*/, double hit) {
    trollCue("cue", hit);
}

void BattleScene::play(const command::BossPoisoned& /*c*/, double /*now*/, double hit) {
    trollCue("poisoned", hit);
}

void BattleScene::play(const command::BossInk& /*c*/, double now, double /*hit*/) {
    if (!bossIs("octopus")) {
        return;
    }
    if (bossEnraged) {
        batchInkAt = now;
        return;
    }
    const ArtAnimation& a = library.animation(boss->sprite(), "cue");
    // The ink is timed to the cue's hit frame, or its first frame if none is marked. An enraged
    // boss plays no cue here, so its ink starts at once.
    batchInkAt = now + FrameTiming(a.durations).start(a.hitAt.value_or(0));
    if (running) {
        cue(*boss, now, "ink");
        replayHitFlashes(*boss);
    }
}

void BattleScene::play(const command::BossBolt& /*c*/, double now, double /*hit*/) {
    if (!bossIs("lich")) {
        return;
    }
    batchStrikes.insert(0);
    // Set before the check on running, so the strike time is there for the batch's other commands
    // even when nothing is drawn.
    bugStrike = now + 10 * stage::step;
    if (!running) {
        return;
    }
    if (!bossEnraged && !batchBossRages) {
        cue(*boss, now, "attack");
        replayHitFlashes(*boss);
    }
    if (batchHeroDies) {
        return;
    }
    auto frames = SoulBoltArt::frames(heroRight(), SpiritLayer::silhouette(spirits().shown(), library));
    // The first four frames go at one depth and the rest at another, starting four steps later so
    // the bolt carries on unbroken. Six frames split into 4 and 2; four or fewer need no second
    // part.
    const std::size_t head = std::min<std::size_t>(4, frames.size());
    hits_.behindSpirits({frames.begin(), frames.begin() + static_cast<std::ptrdiff_t>(head)}, now + 0.5,
                        behindSpiritsZ);
    if (frames.size() > head) {
        hits_.behindSpirits({frames.begin() + static_cast<std::ptrdiff_t>(head), frames.end()},
                            now + 0.5 + 4 * stage::step, 20.5);
    }
}

}  // namespace kestrovan
