// Playing one batch of scene commands: the whole-batch decisions (catch-up,
// one attack per spirit, the hero's action and its hit time), the per-batch
// fields, and the dispatch of each command to its handler.

#include "base/Overloaded.h"
#include "hibit/FrameTiming.h"
#include "layers/Timeline.h"
#include "scene/BattlePlan.h"
#include "scene/BattleScene.h"

#include <algorithm>
#include <cmath>

namespace kestrovan {

namespace {

// Plays a list of scene commands as one batch on a shared clock, with now as its start and hit as
// the moment the hero's blow lands. apply trims the list, starts the hero's action to learn hit,
// renews the per-batch fields, then hands the commands to their play handlers in order. On a stage
// that isn't running, effects are skipped while the other commands still change what stands there.
// Deaths are only collected during the loop, and the survivors are laid out once after it.
template <class T>
bool holds(const std::vector<SceneCommand>& list) {
    return std::any_of(list.begin(), list.end(), [](const SceneCommand& c) { return std::holds_alternative<T>(c); });
}

}  // namespace

double BattleScene::playHero(const std::string& name, double begin) {
    const SpriteNode::Track& track = hero->once(name, begin, false, std::nullopt, "once");
    const double seconds = FrameTiming::seconds(track.timing.steps);
    heroBusyUntil = begin + seconds;
    const auto& frames = track.animation.frames;
    const auto lit = std::find_if(frames.begin(), frames.end(), [](const ArtFrame& f) { return f.rim.has_value(); });
    // The ground light follows the rim light frame by frame at 0.45 of its alpha, so a rim of 0.8
    // gives 0.36 and a frame without a rim gives 0. The first lit frame sets the colour for the
    // whole action.
    if (lit != frames.end()) {
        std::vector<double> values;
        for (const ArtFrame& f : frames) {
            values.push_back(f.rim ? static_cast<double>(static_cast<float>(f.rim->alpha * 0.45)) : 0.0);
        }
        rimPool(lit->rim->color)
            ->addAnimation(SpriteNode::keyframes("opacity", std::move(values), track.timing, begin), "once");
    }
    // The returned time becomes the batch's hit, which the other handlers wait for.
    return begin + plan::hitDelay(track.animation);
}

void BattleScene::resetBatch(const std::vector<SceneCommand>& list) {
    batchFading.clear();
    batchSpores.clear();
    // Collected from the whole list before anything plays, so a handler can know of a fade that
    // comes later in the batch.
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
    // Needs batchBossRages from the line above: a boss that is enraged, or becomes so in this
    // batch, doesn't count as inking.
    batchBossInks = holds<command::BossInk>(list) && !bossEnraged && !batchBossRages;
    batchInkAt.reset();
    batchDeaths.reset();
    hits_.resetBatch();
    spiritArrivals.clear();
    heroTextUntil = 0;
    bugStrike.reset();
    batchHitFlashes.clear();
    batchHealAt.clear();
    batchEnvenoms.clear();
}

void BattleScene::apply(const std::vector<SceneCommand>& commands, double now) {
    // A resting stage drops the whole batch, state changes included; the next sync brings the
    // stage up to date.
    if (resting) {
        return;
    }
    auto [collapsedList, collapsed] = plan::collapseCatchUp(commands);
    const std::vector<SceneCommand> list = plan::lastSpiritAttacks(collapsedList);
    slideIn = !collapsed;
    // Deaths that have begun can no longer be brought forward, so their nodes are let go.
    std::erase_if(spiritDeaths, [&](const auto& entry) { return entry.second.second <= now; });
    std::erase_if(hits_.shownNumbers(), [&](const HitEffects::NumberBox& b) { return b.until <= now; });

    layers::Transaction::begin();
    // Without a hero action, or on a still stage, hit stays equal to now.
    double hit = now;
    if (running) {
        if (const auto action = plan::heroAction(list, gate)) {
            hit = playHero(*action == plan::HeroAction::special ? "special" : "attack", now);
        }
    }
    resetBatch(list);
    // The heal's plus takes its place by the hero before the batch's numbers
    // take theirs, so that they make way for it.
    if (running) {
        for (const SceneCommand& c : list) {
            if (const auto* plus = std::get_if<command::HeroPlus>(&c)) {
                play(*plus, now, hit);
            }
        }
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (const auto* join = std::get_if<command::MonsterJoin>(&list[i])) {
            const bool fadesLater =
                std::any_of(list.begin() + static_cast<std::ptrdiff_t>(i) + 1, list.end(), [&](const SceneCommand& c) {
                    const auto* f = std::get_if<command::Fade>(&c);
                    return f && f->slot == join->slot;
                });
            // A slot can empty and fill in one batch. For a fade and then a join of slot 1, the
            // mark left by the fade must not silence the newcomer's hits; for a join and then a
            // fade, it must stay.
            if (fadesLater) {
                batchFading.insert(join->slot);
            } else {
                batchFading.erase(join->slot);
            }
        }
        if (!running && list[i].isEffect()) {
            continue;
        }
        std::visit(Overloaded{
                       // Read by heroAction and resetBatch before the batch plays.
                       [](const command::HeroSpecialCandidate&) {},
                       [](const command::HeroAttack&) {},
                       [](const command::SporeCloud&) {},
                       [](const command::HeroPlus&) {},
                       [&](const auto& c) { play(c, now, hit); },
                   },
                   static_cast<const SceneCommand::variant&>(list[i]));
    }
    if (batchDeaths) {
        std::vector<double> xs;
        if (boss) {
            xs.assign(HiBitLayout::broodXs.begin(), HiBitLayout::broodXs.end());
        } else {
            xs.assign(HiBitLayout::slotXs.begin(), HiBitLayout::slotXs.end());
        }
        const auto w = plan::walks(batchDeaths->live, batchDeaths->removed, xs);
        // Without a running stage no death set an end, so the survivors take their places without
        // walking.
        relayoutMonsters(batchDeaths->end, w);
        batchDeaths.reset();
    }
    layers::Transaction::commit();
    slideIn = true;
}

}  // namespace kestrovan
