// Playing one batch of scene commands: the whole-batch decisions (catch-up,
// one attack per spirit, the hero's action and its hit time), and what each
// command plays.

#include "hibit/EffectArt.h"
#include "hibit/FrameTiming.h"
#include "layers/Timeline.h"
#include "scene/BattlePlan.h"
#include "scene/BattleScene.h"
#include "scene/BeachEffectArt.h"
#include "scene/DivePath.h"
#include "scene/DungeonEffectArt.h"
#include "scene/MonsterArt.h"
#include "scene/SpiritLayer.h"

#include <algorithm>
#include <cmath>

namespace kestrovan {

using layers::LayerRef;

namespace {

constexpr double step = 1.0 / 12;

template <class T>
bool holds(const std::vector<SceneCommand>& list) {
    return std::any_of(list.begin(), list.end(), [](const SceneCommand& c) { return std::holds_alternative<T>(c); });
}

std::string colorOf(const SpriteNode& node) {
    const auto& table = BattleScene::monsterColor();
    const auto found = table.find(node.sprite());
    return found == table.end() ? "#ff3b75" : found->second;
}

}  // namespace

double BattleScene::playHero(const std::string& name, double begin) {
    const SpriteNode::Track track = hero->once(name, begin, false, std::nullopt, "once");
    const double seconds = FrameTiming::seconds(track.timing.steps);
    heroBusyUntil = begin + seconds;
    const auto& frames = track.animation.frames;
    const auto lit = std::find_if(frames.begin(), frames.end(), [](const ArtFrame& f) { return f.rim.has_value(); });
    if (lit != frames.end()) {
        std::vector<double> values;
        for (const ArtFrame& f : frames) {
            values.push_back(f.rim ? static_cast<double>(static_cast<float>(f.rim->alpha * 0.45)) : 0.0);
        }
        rimPool(lit->rim->color)
            ->addAnimation(SpriteNode::keyframes("opacity", std::move(values), track.timing, begin), "once");
    }
    return begin + plan::hitDelay(track.animation);
}

void BattleScene::resetBatch(const std::vector<SceneCommand>& list) {
    batchFading.clear();
    batchSpores.clear();
    for (const SceneCommand& c : list) {
        if (const auto* f = std::get_if<command::Fade>(&c)) {
            batchFading.insert(f->slot);
        } else if (const auto* s = std::get_if<command::SporeCloud>(&c)) {
            batchSpores.insert(s->slot);
        }
    }
    batchStrikes.clear();
    batchHeroDies = holds<command::HeroDeath>(list);
    batchBroodEnd.reset();
    batchBossCue.reset();
    batchBossRages = holds<command::BossRage>(list);
    batchBossInks = holds<command::BossInk>(list) && !bossEnraged && !batchBossRages;
    batchInkAt.reset();
    batchDeaths.reset();
    batchNumbers.clear();
    batchSpans.clear();
    batchNumberBegins.clear();
    spiritArrivals.clear();
    heroTextUntil = 0;
    bugStrike.reset();
    batchHitFlashes.clear();
    batchHealAt.clear();
    batchEnvenoms.clear();
}

void BattleScene::apply(const std::vector<SceneCommand>& commands, double now) {
    if (resting) {
        return;
    }
    auto [collapsedList, collapsed] = plan::collapseCatchUp(commands);
    const std::vector<SceneCommand> list = plan::lastSpiritAttacks(collapsedList);
    slideIn = !collapsed;
    std::erase_if(spiritDeaths, [&](const auto& entry) { return entry.second.second <= now; });
    std::erase_if(shownNumbers, [&](const NumberBox& b) { return b.until <= now; });

    layers::Transaction::begin();
    double hit = now;
    if (running) {
        if (const auto action = plan::heroAction(list, gate)) {
            hit = playHero(*action == plan::HeroAction::special ? "special" : "attack", now);
        }
    }
    resetBatch(list);
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (const auto* join = std::get_if<command::MonsterJoin>(&list[i])) {
            const bool fadesLater =
                std::any_of(list.begin() + static_cast<std::ptrdiff_t>(i) + 1, list.end(), [&](const SceneCommand& c) {
                    const auto* f = std::get_if<command::Fade>(&c);
                    return f && f->slot == join->slot;
                });
            if (fadesLater) {
                batchFading.insert(join->slot);
            } else {
                batchFading.erase(join->slot);
            }
        }
        run(list[i], now, hit);
    }
    if (batchDeaths) {
        std::vector<double> xs;
        if (boss) {
            xs.assign(HiBitLayout::broodXs.begin(), HiBitLayout::broodXs.end());
        } else {
            xs.assign(HiBitLayout::slotXs.begin(), HiBitLayout::slotXs.end());
        }
        const auto w = plan::walks(batchDeaths->live, batchDeaths->removed, xs);
        relayoutMonsters(batchDeaths->end, w);
        batchDeaths.reset();
    }
    layers::Transaction::commit();
    slideIn = true;
}

void BattleScene::run(const SceneCommand& command, double now, double hit) {
    if (!running && command.isEffect()) {
        return;
    }
    const auto monsterOnly = [&](std::int64_t slot) -> NodeRef {
        NodeRef n = node(slot);
        return n && n != boss ? n : nullptr;
    };
    const auto cue = [](SpriteNode& n, double at, const std::string& key) {
        n.once("cue", at, false, std::nullopt, key);
    };
    const auto bossIs = [&](const char* sprite) { return boss && boss->sprite() == sprite; };

    std::visit(
        [&](const auto& c) {
            using T = std::decay_t<decltype(c)>;
            namespace cmd = command;
            if constexpr (std::is_same_v<T, cmd::SpawnWave>) {
                endSpiritStrikes(now);
                removeBoss();
                clearMonsters();
                const std::size_t count = std::min(c.kinds.size(), HiBitLayout::slotXs.size());
                for (std::size_t i = 0; i < count; ++i) {
                    addMonster(static_cast<std::int64_t>(i), std::string(art(c.kinds[i])));
                }
                batchDeaths.reset();
                relayoutMonsters(std::nullopt, {});
                if (running) {
                    startLoopsAt(now);
                    if (slideIn) {
                        for (const auto& [slot, n] : monsters) {
                            const double b = now + static_cast<double>(slot) * step;
                            if (drops(n->sprite(), slot, reduceMotion)) {
                                drop(*n, now, b);
                            } else {
                                slide(*n, b, true);
                            }
                        }
                    }
                }
            } else if constexpr (std::is_same_v<T, cmd::BossEnter>) {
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
            } else if constexpr (std::is_same_v<T, cmd::BugHit>) {
                if (NodeRef n = node(c.slot)) {
                    hitFlash(*n, hit, false);
                }
            } else if constexpr (std::is_same_v<T, cmd::Burst>) {
                if (NodeRef n = node(c.slot); n && !batchFading.contains(c.slot)) {
                    burst(center(*n), colorOf(*n), 1.0, landing(c.slot, hit));
                }
            } else if constexpr (std::is_same_v<T, cmd::Coin>) {
                if (NodeRef n = node(c.slot)) {
                    coin(n->root()->position().x / scale_ + 9, landing(c.slot, hit));
                }
            } else if constexpr (std::is_same_v<T, cmd::Star> || std::is_same_v<T, cmd::Skull>) {
                constexpr bool star = std::is_same_v<T, cmd::Star>;
                if (NodeRef n = node(c.slot)) {
                    const auto image = icon(star ? "star" : "skull", [] {
                        return EffectArt::buffer(star ? EffectArt::star() : EffectArt::skull(), 1);
                    });
                    if (image) {
                        mark(image, *n, star ? 6 : 8, hit);
                    }
                }
            } else if constexpr (std::is_same_v<T, cmd::Tint>) {
                if (NodeRef n = node(c.slot)) {
                    edgeLight(*n, RGBA::hex("#7dff9a"), {0.9f, 0.4f, 0.9f, 0.4f}, hit);
                }
            } else if constexpr (std::is_same_v<T, cmd::Number>) {
                if (!c.slot) {
                    const auto kind = c.style.kind();
                    using K = NumberStyle::Kind;
                    const double start = kind == K::zap || kind == K::zapDamage ? hit
                                         : kind == K::ink                       ? batchInkAt.value_or(now)
                                                                                : bugStrike.value_or(now);
                    number(c.value, c.style, *hero, start, true);
                } else if (NodeRef n = node(*c.slot)) {
                    double start = hit;
                    if (c.style.kind() == NumberStyle::Kind::heal && batchHealAt.contains(*c.slot)) {
                        start = batchHealAt.at(*c.slot) + step;
                    }
                    number(c.value, c.style, *n, start, true);
                }
            } else if constexpr (std::is_same_v<T, cmd::ExplosionNumbers>) {
                const auto targets = monsters;
                for (const auto& [slot, n] : targets) {
                    if (slot == c.source) {
                        continue;
                    }
                    const auto capped = c.capped.find(slot);
                    if (capped != c.capped.end()) {
                        number(capped->second, NumberStyle::Kind::capped, *n, hit, true);
                    } else {
                        number(c.value, NumberStyle::Kind::small, *n, hit, true);
                    }
                }
            } else if constexpr (std::is_same_v<T, cmd::Fade>) {
                NodeRef n = monsterOnly(c.slot);
                if (!n) {
                    return;
                }
                if (!batchDeaths) {
                    Deaths d;
                    for (const auto& [slot, m] : monsters) {
                        d.live.insert(slot);
                    }
                    batchDeaths = d;
                }
                monsters.erase(c.slot);
                const double b = landing(c.slot, hit);
                const double e =
                    die(n, b, running, batchSpores.contains(c.slot) ? std::optional<std::string>("cue") : std::nullopt);
                batchDeaths->removed.insert(c.slot);
                if (running) {
                    if (b > hit) {
                        spiritDeaths[n.get()] = {n, b};
                    }
                    batchDeaths->end = batchDeaths->end ? std::max(*batchDeaths->end, e) : e;
                }
            } else if constexpr (std::is_same_v<T, cmd::MonsterRevive>) {
                if (NodeRef n = monsterOnly(c.slot); n && running) {
                    cue(*n, landing(c.slot, hit), "revive");
                }
            } else if constexpr (std::is_same_v<T, cmd::MonsterJoin>) {
                const std::size_t capacity = boss ? HiBitLayout::broodXs.size() + 1 : HiBitLayout::slotXs.size();
                if (monsters.contains(c.slot) || c.slot < 0 || c.slot >= static_cast<std::int64_t>(capacity) ||
                    (boss && c.slot == 0)) {
                    return;
                }
                addMonster(c.slot, std::string(art(c.kind)));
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
                    const auto d = static_cast<std::int64_t>(std::llround(120 - n.root()->position().x / scale_));
                    move(n.root(), "position.x", FrameTiming::easeOut(d, 4), 1, b, "move", true);
                }
            } else if constexpr (std::is_same_v<T, cmd::MonsterLunge>) {
                if (batchStrikes.erase(c.slot) > 0) {
                    return;
                }
                NodeRef n = node(c.slot);
                if (!running || !n) {
                    return;
                }
                if (n == boss && !bossOwnFrames().contains(n->sprite())) {
                    move(n->root(), "position.x", {-4}, 3, now, "lunge", false);
                    return;
                }
                if (n == boss && batchBossInks) {
                    const ArtAnimation& a = library.animation(n->sprite(), "attack");
                    bugStrike = now + FrameTiming(a.durations).start(a.hitAt.value_or(0));
                    return;
                }
                bugAttack(*n, now, "attack");
                if (batchEnvenoms.erase(c.slot) > 0 && bugStrike) {
                    const layers::Rect r = rect(*n);
                    burst({scale_ * std::round(r.x / scale_), scale_ * std::round((r.y + r.height / 2) / scale_)},
                          "#7dff9a", 0.6, *bugStrike);
                }
            } else if constexpr (std::is_same_v<T, cmd::MonsterPounce>) {
                if (NodeRef n = monsterOnly(c.slot)) {
                    bugAttack(*n, now, "cue");
                    batchStrikes.insert(c.slot);
                }
            } else if constexpr (std::is_same_v<T, cmd::MonsterFrostStrike>) {
                if (NodeRef n = monsterOnly(c.slot)) {
                    if (running) {
                        bugAttack(*n, now, "cue");
                    }
                    batchStrikes.insert(c.slot);
                }
            } else if constexpr (std::is_same_v<T, cmd::MonsterHeavyBlow>) {
                if (NodeRef n = monsterOnly(c.slot)) {
                    n->setLoop("idle", std::nullopt);
                    if (running) {
                        const double e = bugAttack(*n, now, "attack");
                        n->startLoop(e, 0, true);
                    }
                    batchStrikes.insert(c.slot);
                }
            } else if constexpr (std::is_same_v<T, cmd::MonsterShot>) {
                if (NodeRef n = monsterOnly(c.slot)) {
                    batchStrikes.insert(c.slot);
                    bugStrike = now + 7 * step;
                    if (running) {
                        bugAttack(*n, now, "cue");
                        bugStrike = now + 7 * step;
                        if (!batchHeroDies) {
                            streak(plan::rankX(rankOf(c.slot)) - 6, now + 0.5);
                        }
                    }
                }
            } else if constexpr (std::is_same_v<T, cmd::MonsterDive>) {
                if (NodeRef n = monsterOnly(c.slot)) {
                    const int x = plan::rankX(rankOf(c.slot));
                    const ArtAnimation& dive = library.animation(n->sprite(), "dive");
                    const ArtAnimation& land = library.animation(n->sprite(), "land");
                    const auto steps =
                        DivePath::steps(x, dive.hitAt.value_or(0), static_cast<std::int64_t>(land.frames.size()));
                    batchStrikes.insert(c.slot);
                    bugStrike = now + 4 * step;
                    if (running) {
                        n->path(steps, x, now, "dive");
                        n->root()->addAnimation(
                            SpriteNode::keyframes(
                                "zPosition", std::vector<double>{11},
                                FrameTiming(std::vector<std::int64_t>{static_cast<std::int64_t>(steps.size())}), now),
                            "dive.z");
                    }
                }
            } else if constexpr (std::is_same_v<T, cmd::MonsterWindup>) {
                if (NodeRef n = monsterOnly(c.slot)) {
                    n->setLoop("windup", std::nullopt);
                    if (running) {
                        const SpriteNode::Track t = n->once("cue", now, false, std::nullopt, "windup");
                        replayHitFlashes(*n);
                        n->startLoop(now + FrameTiming::seconds(t.timing.steps), 0, true);
                    }
                }
            } else if constexpr (std::is_same_v<T, cmd::MonsterSting> || std::is_same_v<T, cmd::MonsterCapped>) {
                NodeRef n = monsterOnly(c.slot);
                if (running && n && !batchFading.contains(c.slot)) {
                    hitCue(*n, std::is_same_v<T, cmd::MonsterSting> ? hit : landing(c.slot, hit), hit);
                }
            } else if constexpr (std::is_same_v<T, cmd::MonsterMiss>) {
                if (NodeRef n = monsterOnly(c.slot); n && ranks(monsters).at(c.slot) == 0) {
                    cue(*n, hit, "miss");
                }
            } else if constexpr (std::is_same_v<T, cmd::MonsterBlock>) {
                if (NodeRef n = monsterOnly(c.slot)) {
                    cue(*n, landing(c.slot, hit), "block");
                }
            } else if constexpr (std::is_same_v<T, cmd::PackCall>) {
                if (NodeRef n = monsterOnly(c.slot)) {
                    cue(*n, slideIn ? now + static_cast<double>(c.slot + 5) * step : now, "call");
                }
            } else if constexpr (std::is_same_v<T, cmd::MonsterHealCast>) {
                if (NodeRef n = monsterOnly(c.slot); n && running) {
                    cue(*n, now, "heal");
                    replayHitFlashes(*n);
                }
            } else if constexpr (std::is_same_v<T, cmd::MonsterHealed>) {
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
                    overMonsters(motes, now - 2 * step);
                }
                std::vector<std::vector<IceArt::Pixel>> sigil;
                for (int i = 0; i < 12; ++i) {
                    sigil.push_back(HealArt::sigil(X(c.to) + 10, 6, i));
                }
                overMonsters(sigil, now);
                healFlash(*to, now);
            } else if constexpr (std::is_same_v<T, cmd::MonsterEnvenom>) {
                batchEnvenoms.insert(c.slot);
            } else if constexpr (std::is_same_v<T, cmd::Shield>) {
                if (c.cue == ShieldCue::on) {
                    showShield();
                    if (running && shieldRing) {
                        pulse(shieldRing, now);
                    }
                } else if (c.cue == ShieldCue::pulse) {
                    if (shieldRing) {
                        pulse(shieldRing, now);
                    }
                } else if (shieldRing) {
                    if (running) {
                        burst(center(*hero), "#29e3ff", 1.0, now);
                    }
                    shieldRing->removeFromSuperlayer();
                    shieldRing.reset();
                }
            } else if constexpr (std::is_same_v<T, cmd::ItemGlint>) {
                glint(c.rarity, now);
            } else if constexpr (std::is_same_v<T, cmd::SpiritsChanged>) {
                spirits().change(c.spirits, running, now);
            } else if constexpr (std::is_same_v<T, cmd::SpiritAttack>) {
                if (running) {
                    spiritStrike(c.spirit, c.hits, now);
                }
            } else if constexpr (std::is_same_v<T, cmd::HeroInk>) {
                if (running && !batchHeroDies) {
                    inkCloud(c.seconds, batchInkAt.value_or(now));
                }
            } else if constexpr (std::is_same_v<T, cmd::HeroPoison>) {
                if (c.on) {
                    showVenomRim();
                } else {
                    removeVenomRim();
                }
            } else if constexpr (std::is_same_v<T, cmd::HeroPlus>) {
                if (const auto image = icon("plus", [] { return EffectArt::buffer(EffectArt::plus(), 2); })) {
                    floatImage(image, 30, hero->box().maxY - 8, 4, 9, now);
                }
            } else if constexpr (std::is_same_v<T, cmd::HeroWhiteFlash>) {
                const BakedFrameRef f = library.frame(hero->sprite(), "idle", 0, hero->remap(), BakeMode::white);
                hero->flash({f}, {4}, now, "flash");
                whiteFlash(now);
            } else if constexpr (std::is_same_v<T, cmd::HeroDeath>) {
                clearInk(now);
                heroDied(running, now);
            } else if constexpr (std::is_same_v<T, cmd::HeroRespawn>) {
                heroRespawned(running, now);
            } else if constexpr (std::is_same_v<T, cmd::HeroGlow>) {
                if (running) {
                    levelUp(now);
                }
            } else if constexpr (std::is_same_v<T, cmd::BossRage>) {
                if (!boss) {
                    return;
                }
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
            } else if constexpr (std::is_same_v<T, cmd::BossDefeated>) {
                clearInk(now);
                if (!boss) {
                    return;
                }
                NodeRef n = boss;
                boss.reset();
                const double b = spiritArrivals.contains(0) ? spiritArrivals.at(0) : now;
                if (running) {
                    const auto at = center(*n);
                    burst(at, colorOf(*n), 2.0, b);
                    burst(at, "#ffd84d", 1.5, b);
                    shake(b);
                }
                die(n, b, running, std::nullopt);
                if (bossPool) {
                    bossPool->removeFromSuperlayer();
                    bossPool.reset();
                }
                statics.setBoss(false, false);
                leaveBrood(running, b);
            } else if constexpr (std::is_same_v<T, cmd::BossLeave>) {
                clearInk(now);
                if (boss) {
                    slideOut(boss, running, now);
                }
                boss.reset();
                leaveBrood(running, now);
                if (bossPool) {
                    bossPool->removeFromSuperlayer();
                    bossPool.reset();
                }
                statics.setBoss(false, false);
            } else if constexpr (std::is_same_v<T, cmd::HeroFlash>) {
                const double s = bugStrike.value_or(now);
                if (heroBusyUntil <= s) {
                    flinch(s);
                } else {
                    move(hero->root(), "position.x", {-1, -1, 0}, 1, s, "knock", false);
                }
            } else if constexpr (std::is_same_v<T, cmd::HeroBlink>) {
                blink(*hero, {0.2f, 1.0f, 0.2f, 1.0f}, {1, 1, 1, 2}, bugStrike.value_or(now));
            } else if constexpr (std::is_same_v<T, cmd::BossCrack>) {
                if (!bossIs("tower")) {
                    return;
                }
                bossCracked = true;
                if (bossEnraged) {
                    return;
                }
                boss->setLoop("cracked", std::nullopt);
                if (running) {
                    boss->startLoop(now, 0, true);
                    cue(*boss, hit, "crack");
                }
            } else if constexpr (std::is_same_v<T, cmd::BossBrood>) {
                if (!boss) {
                    return;
                }
                const SpriteNode::Track t = boss->once("cue", hit, false, std::nullopt, "brood");
                const auto n = static_cast<std::int64_t>(t.timing.durations.size());
                batchBroodEnd = hit + t.timing.start(n - 1);
            } else if constexpr (std::is_same_v<T, cmd::HeroFreeze>) {
                if (running && !batchHeroDies) {
                    freezeHero(bugStrike.value_or(now));
                }
            } else if constexpr (std::is_same_v<T, cmd::BossRegen> || std::is_same_v<T, cmd::BossPoisoned>) {
                if (!bossIs("troll") || bossEnraged) {
                    return;
                }
                const std::string name = std::is_same_v<T, cmd::BossRegen> ? "cue" : "poisoned";
                batchBossCue = std::pair{name, hit};
                boss->once(name, hit, false, std::nullopt, "regen");
                replayHitFlashes(*boss);
            } else if constexpr (std::is_same_v<T, cmd::HeroZap>) {
                if (!running || batchHeroDies) {
                    return;
                }
                std::vector<std::vector<IceArt::Pixel>> frames;
                const int m = static_cast<int>(std::trunc(hero->box().maxX));
                for (int i = 0; i < 3; ++i) {
                    frames.push_back(ZapArt::pixels({HiBitLayout::slotXs[0] + 1, 9}, {m + 2, 10}, i));
                }
                behindSpirits(frames, hit, behindSpiritsZ);
            } else if constexpr (std::is_same_v<T, cmd::BossInk>) {
                if (!bossIs("octopus")) {
                    return;
                }
                if (bossEnraged) {
                    batchInkAt = now;
                    return;
                }
                const ArtAnimation& a = library.animation(boss->sprite(), "cue");
                batchInkAt = now + FrameTiming(a.durations).start(a.hitAt.value_or(0));
                if (running) {
                    cue(*boss, now, "ink");
                    replayHitFlashes(*boss);
                }
            } else if constexpr (std::is_same_v<T, cmd::HeroInkClear>) {
                clearInk(now);
            } else if constexpr (std::is_same_v<T, cmd::BossBolt>) {
                if (!bossIs("lich")) {
                    return;
                }
                batchStrikes.insert(0);
                bugStrike = now + 10 * step;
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
                const std::size_t head = std::min<std::size_t>(4, frames.size());
                behindSpirits({frames.begin(), frames.begin() + static_cast<std::ptrdiff_t>(head)}, now + 0.5,
                              behindSpiritsZ);
                if (frames.size() > head) {
                    behindSpirits({frames.begin() + static_cast<std::ptrdiff_t>(head), frames.end()},
                                  now + 0.5 + 4 * step, 20.5);
                }
            } else {
                // heroSpecialCandidate, heroAttack and sporeCloud play nothing themselves.
            }
        },
        static_cast<const SceneCommand::variant&>(command));
}

}  // namespace kestrovan
