// The waves' commands: a wave spawning, monsters joining, fading and coming
// back, and everything a monster does to the hero or its pack.

#include "hibit/FrameTiming.h"
#include "scene/BattlePlan.h"
#include "scene/BattleScene.h"
#include "scene/DivePath.h"
#include "scene/DungeonEffectArt.h"
#include "scene/EffectGroups.h"
#include "scene/MonsterArt.h"
#include "scene/StageColors.h"

#include <algorithm>
#include <cmath>

namespace kestrovan {

// Plays each wave or monster command as sprite cues and layer moves, timed from now, when the
// batch starts, or from hit, when the hero's blow lands. The handlers share marks that last one
// batch, so the order of commands matters: a pounce, shot or dive puts its slot in batchStrikes,
// and the lunge that follows takes the mark and draws nothing more. bugStrike carries the moment a
// monster's strike lands. Deaths gather in batchDeaths, and the survivors close up once, when the
// batch ends. Handlers that look up through monsterNode leave the boss alone, since it yields null
// for it.
BattleScene::NodeRef BattleScene::monsterNode(std::int64_t slot) const {
    NodeRef n = node(slot);
    return n && n != boss ? n : nullptr;
}

// Every caller plays the same "cue" animation; key only tells the occasions apart, such as "join"
// or "block".
void BattleScene::cue(SpriteNode& node, double at, const std::string& key) {
    node.once("cue", at, false, std::nullopt, key);
}

void BattleScene::play(const command::SpawnWave& c, double now, double /*hit*/) {
    // Monsters still waiting for a spirit's shot before they die have already left the map, so
    // clearMonsters can't reach them. Their deaths start now instead of in the middle of the new
    // wave.
    endSpiritStrikes(now);
    removeBoss();
    clearMonsters();
    // Kinds beyond the number of places on the stage are dropped.
    const std::size_t count = std::min(c.kinds.size(), HiBitLayout::slotXs.size());
    for (std::size_t i = 0; i < count; ++i) {
        addMonster(static_cast<std::int64_t>(i), std::string(art(c.kinds[i])));
    }
    // Deaths noted earlier in this batch belong to the old wave. Left in place, they would make
    // the new monsters walk into its gaps when the batch ends.
    batchDeaths.reset();
    relayoutMonsters(std::nullopt, {});
    if (running) {
        startLoopsAt(now);
        if (slideIn) {
            for (const auto& [slot, n] : monsters) {
                // The wave enters one after another: slot 0 starts at now, slot 2 two steps later.
                const double b = now + static_cast<double>(slot) * stage::step;
                if (drops(n->sprite(), slot, reduceMotion)) {
                    drop(*n, now, b);
                } else {
                    slide(*n, b, true);
                }
            }
        }
    }
}

void BattleScene::play(const command::MonsterJoin& c, double now, double hit) {
    // In a boss fight slot 0 is the boss's own, so two brood places give a capacity of 3 and leave
    // slots 1 and 2 for joining.
    const std::size_t capacity = boss ? HiBitLayout::broodXs.size() + 1 : HiBitLayout::slotXs.size();
    if (monsters.contains(c.slot) || c.slot < 0 || c.slot >= static_cast<std::int64_t>(capacity) ||
        (boss && c.slot == 0)) {
        return;
    }
    addMonster(c.slot, std::string(art(c.kind)));
    // After a death in this batch the layout waits for the end of the batch. Taking the slot out
    // of removed makes it count as filled again, so nobody walks into it.
    if (batchDeaths) {
        batchDeaths->removed.erase(c.slot);
    } else {
        relayoutMonsters(std::nullopt, {});
    }
    if (!running) {
        return;
    }
    SpriteNode& n = *monsters.at(c.slot);
    if (!boss) {
        const double b = landing(c.slot, hit);
        hide(n, now, b);
        n.startLoop(b, 0, false);
        cue(n, b, "join");
    } else {
        const double b = batchBroodEnd.value_or(hit);
        hide(n, now, b);
        n.startLoop(b, 0, false);
        // The distance in art pixels from x 120 to the newcomer's place: a place at 90 gives 30,
        // and the walk eases those 30 pixels away.
        const auto d = static_cast<std::int64_t>(std::llround(120 - n.root()->position().x / scale_));
        move(n.root(), "position.x", FrameTiming::easeOut(d, 4), 1, b, "move", true);
    }
}

void BattleScene::play(const command::Fade& c, double /*now*/, double hit) {
    NodeRef n = monsterNode(c.slot);
    if (!n) {
        return;
    }
    // The first death of the batch records who was standing before anyone left, the dying monster
    // included. The walks are worked out later from this set and the removed slots.
    if (!batchDeaths) {
        Deaths d;
        for (const auto& [slot, m] : monsters) {
            d.live.insert(slot);
        }
        batchDeaths = d;
    }
    // Off the map at once, so ranks no longer count it; n keeps the node alive for its death.
    monsters.erase(c.slot);
    const double b = landing(c.slot, hit);
    // A monster with a spore cloud in this batch passes "cue" as its death animation.
    const double e =
        die(n, b, running, batchSpores.contains(c.slot) ? std::optional<std::string>("cue") : std::nullopt);
    batchDeaths->removed.insert(c.slot);
    if (running) {
        // A start later than hit means the death waits for a spirit's shot. It is noted so that
        // endSpiritStrikes can bring it forward.
        if (b > hit) {
            spiritDeaths[n.get()] = {n, b};
        }
        // The latest end wins, so that the survivors start walking after the last death, not the
        // first.
        batchDeaths->end = batchDeaths->end ? std::max(*batchDeaths->end, e) : e;
    }
}

void BattleScene::play(const command::MonsterRevive& c, double /*now*/, double hit) {
    if (NodeRef n = monsterNode(c.slot); n && running) {
        cue(*n, landing(c.slot, hit), "revive");
    }
}

void BattleScene::play(const command::MonsterLunge& c, double now, double /*hit*/) {
    // The special strike has already shown this attack. Erasing the mark uses it up, so it
    // swallows one lunge only.
    if (batchStrikes.erase(c.slot) > 0) {
        return;
    }
    NodeRef n = node(c.slot);
    if (!running || !n) {
        return;
    }
    // A boss without frames of its own gets a short nudge to the left in place of an attack
    // animation.
    if (n == boss && !bossOwnFrames().contains(n->sprite())) {
        move(n->root(), "position.x", {-4}, 3, now, "lunge", false);
        return;
    }
    // The ink takes the place of the attack animation, so only the landing time is worked out: the
    // start of the hit frame, or now when the art names none.
    if (n == boss && batchBossInks) {
        const ArtAnimation& a = library.animation(n->sprite(), "attack");
        bugStrike = now + FrameTiming(a.durations).start(a.hitAt.value_or(0));
        return;
    }
    bugAttack(*n, now, "attack");
    // The erase stands first, so the venom mark is used up even when no strike time is known.
    if (batchEnvenoms.erase(c.slot) > 0 && bugStrike) {
        const layers::Rect r = rect(*n);
        // Rounded to whole art pixels before scaling, to stay on the pixel grid: at scale 3, an x
        // of 10 becomes 3 art pixels and then 9.
        hits_.burst({scale_ * std::round(r.x / scale_), scale_ * std::round((r.y + r.height / 2) / scale_)},
                    stage::venom, 0.6, *bugStrike);
    }
}

void BattleScene::play(const command::MonsterPounce& c, double now, double /*hit*/) {
    if (NodeRef n = monsterNode(c.slot)) {
        bugAttack(*n, now, "cue");
        batchStrikes.insert(c.slot);
    }
}

void BattleScene::play(const command::MonsterFrostStrike& c, double now, double /*hit*/) {
    if (NodeRef n = monsterNode(c.slot)) {
        if (running) {
            bugAttack(*n, now, "cue");
        }
        batchStrikes.insert(c.slot);
    }
}

void BattleScene::play(const command::MonsterHeavyBlow& c, double now, double /*hit*/) {
    if (NodeRef n = monsterNode(c.slot)) {
        // Ends the raised pose that MonsterWindup left as the loop, also on a stage that isn't
        // running.
        n->setLoop("idle", std::nullopt);
        if (running) {
            const double e = bugAttack(*n, now, "attack");
            n->startLoop(e, 0, true);
        }
        batchStrikes.insert(c.slot);
    }
}

void BattleScene::play(const command::MonsterShot& c, double now, double /*hit*/) {
    if (NodeRef n = monsterNode(c.slot)) {
        batchStrikes.insert(c.slot);
        bugStrike = now + 7 * stage::step;
        if (running) {
            bugAttack(*n, now, "cue");
            // Set again after bugAttack, so that the shot's own landing time of seven steps
            // stands.
            bugStrike = now + 7 * stage::step;
            if (!batchHeroDies) {
                hits_.streak(plan::rankX(rankOf(c.slot)) - 6, now + 0.5);
            }
        }
    }
}

void BattleScene::play(const command::MonsterDive& c, double now, double /*hit*/) {
    if (NodeRef n = monsterNode(c.slot)) {
        const int x = plan::rankX(rankOf(c.slot));
        const ArtAnimation& dive = library.animation(n->sprite(), "dive");
        const ArtAnimation& land = library.animation(n->sprite(), "land");
        const auto steps = DivePath::steps(x, dive.hitAt.value_or(0), static_cast<std::int64_t>(land.frames.size()));
        batchStrikes.insert(c.slot);
        bugStrike = now + 4 * stage::step;
        if (running) {
            n->path(steps, x, now, "dive");
            // Depth 11 for the whole dive keeps the diver in front of the standing monsters and
            // the boss, at 10 or less, and behind the hero at 20.
            n->root()->addAnimation(
                SpriteNode::keyframes("zPosition", std::vector<double>{11},
                                      FrameTiming(std::vector<std::int64_t>{static_cast<std::int64_t>(steps.size())}),
                                      now),
                "dive.z");
        }
    }
}

void BattleScene::play(const command::MonsterWindup& c, double now, double /*hit*/) {
    if (NodeRef n = monsterNode(c.slot)) {
        n->setLoop("windup", std::nullopt);
        if (running) {
            const SpriteNode::Track& t = n->once("cue", now, false, std::nullopt, "windup");
            replayHitFlashes(*n);
            // The raised pose starts looping when the cue's last step is over.
            n->startLoop(now + FrameTiming::seconds(t.timing.steps), 0, true);
        }
    }
}

void BattleScene::play(const command::MonsterSting& c, double /*now*/, double hit) {
    NodeRef n = monsterNode(c.slot);
    // A monster that fades in this batch shows its death instead of a hit cue.
    if (running && n && !batchFading.contains(c.slot)) {
        hits_.hitCue(*n, hit, hit);
    }
}

void BattleScene::play(const command::MonsterCapped& c, double /*now*/, double hit) {
    NodeRef n = monsterNode(c.slot);
    if (running && n && !batchFading.contains(c.slot)) {
        hits_.hitCue(*n, landing(c.slot, hit), hit);
    }
}

void BattleScene::play(const command::MonsterMiss& c, double /*now*/, double hit) {
    if (NodeRef n = monsterNode(c.slot); n && ranks(monsters).at(c.slot) == 0) {
        cue(*n, hit, "miss");
    }
}

void BattleScene::play(const command::MonsterBlock& c, double /*now*/, double hit) {
    if (NodeRef n = monsterNode(c.slot)) {
        cue(*n, landing(c.slot, hit), "block");
    }
}

void BattleScene::play(const command::PackCall& c, double now, double /*hit*/) {
    if (NodeRef n = monsterNode(c.slot)) {
        // In a wave that slides in, the call comes five steps after the caller's own start: slot 1
        // starts after one step and calls after six.
        cue(*n, slideIn ? now + static_cast<double>(c.slot + 5) * stage::step : now, "call");
    }
}

void BattleScene::play(const command::MonsterHealCast& c, double now, double /*hit*/) {
    if (NodeRef n = monsterNode(c.slot); n && running) {
        cue(*n, now, "heal");
        replayHitFlashes(*n);
    }
}

void BattleScene::play(const command::MonsterHealed& c, double now, double /*hit*/) {
    // Noted before the checks below, so the time is known even when no heal is drawn.
    batchHealAt[c.to] = now + 0.5;
    NodeRef from = node(c.from);
    NodeRef to = node(c.to);
    if (!running || !from || !to || batchFading.contains(c.to)) {
        return;
    }
    const auto X = [&](std::int64_t slot) { return plan::rankX(rankOf(slot)); };
    if (!batchFading.contains(c.from)) {
        std::vector<std::vector<IceArt::Pixel>> motes;
        for (int i = 0; i < 2; ++i) {
            motes.push_back(HealArt::mote({X(c.from) + 2, 13}, {X(c.to) + 10, 7}, i));
        }
        // Starting two steps in the past puts the motes already on their way when the batch
        // begins.
        hits_.overMonsters(motes, now - 2 * stage::step);
    }
    std::vector<std::vector<IceArt::Pixel>> sigil;
    for (int i = 0; i < 12; ++i) {
        sigil.push_back(HealArt::sigil(X(c.to) + 10, 6, i));
    }
    hits_.overMonsters(sigil, now);
    status_.healFlash(*to, now);
}

void BattleScene::play(const command::MonsterEnvenom& c, double /*now*/, double /*hit*/) {
    // Only a mark: the lunge of the same slot, later in the batch, turns it into the venom burst.
    batchEnvenoms.insert(c.slot);
}

}  // namespace kestrovan
