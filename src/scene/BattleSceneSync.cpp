// Making the stage match a game state at once, and the stage's standing parts:
// the hero, the monsters, the boss, the shield ring, the venom rim, the idle
// loops, the badges and bars and the boss-ready cue.

#include "backdrop/RuinsArt.h"
#include "core/Engine.h"
#include "core/Rules.h"
#include "core/Waves.h"
#include "hibit/HeroLook.h"
#include "hibit/LookModel.h"
#include "layers/Timeline.h"
#include "scene/BattleScene.h"
#include "scene/EffectGroups.h"
#include "scene/MonsterArt.h"
#include "scene/SpiritLayer.h"
#include "scene/StageColors.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace kestrovan {

using layers::KeyframeAnimation;
using layers::LayerRef;
using stage::fill;
using stage::nearest;

namespace {

// Rebuilds the stage from a game state and keeps up the parts that stand between batches. sync
// clears what stands, then sets up one of three scenes: the hero at rest, a fight, or a tomb for a
// fallen hero. Badges and the boss-ready cue follow, and on a running stage startLoopsAt sets
// everything moving. setRunning and showUnknownHero use the same entry point, so it checks which
// loops already run and can be called again. Nodes are replaced when their colours change, so
// whatever must outlast a change of look is carried over by hand.
bool looping(const SpriteNode& node) {
    return node.body()->animation("loop") != nullptr;
}

// The kind stored in the state wins. Without one, brood are beetles and others take turns by stage
// and slot: stage 4, slot 1 gives 5, whose remainder 2 is the slime. Adding 3 before the second
// remainder keeps the index from going negative.
std::string monsterArt(const Monster& m, std::int64_t stage, std::int64_t index, bool brood) {
    if (m.kind) {
        return std::string(art(*m.kind));
    }
    if (brood) {
        return "beetle";
    }
    static const char* const fallback[] = {"beetle", "ghost", "slime"};
    return fallback[static_cast<std::size_t>(((stage + index) % 3 + 3) % 3)];
}

}  // namespace

BattleScene::BadgeValues BattleScene::badgeValues(const GameState& gameState) {
    const Engine engine(gameState, Rules::standard());
    const Rules& rules = Rules::standard();
    const RunState& run = gameState.run;
    BadgeValues out;
    out.pending = run.pendingChoices;
    // Ready on a boss stage whose gate isn't passed and whose fight hasn't begun: with a boss
    // every 10 stages, stage 20 and gate 10 qualify. Testing bossEvery first avoids a remainder by
    // zero.
    out.bossReady =
        rules.bossEvery > 0 && run.stage % rules.bossEvery == 0 && run.bossGate < run.stage && !run.bossFight;
    out.readyBoss = landBoss(landOf(run.stage, rules.bossEvery));
    const auto forRebirth = engine.runesForRebirth();
    // Rebirth is worth showing after a first boss, from 10 runes, and when it yields at least half
    // of what was earned so far: 50 earned ask for 25, while 12 earned still ask for 10.
    out.rebirthWorth = gameState.bossesDefeatedTotal >= 1 && forRebirth >= 10 &&
                       static_cast<double>(forRebirth) >= static_cast<double>(gameState.runesEarned) / 2;
    out.waves = waveProgress(gameState);
    const double maxHealth = engine.heroMaxHealth();
    // A maximum of zero or less gives 0 instead of a division by zero.
    out.health = maxHealth > 0 ? std::clamp(run.heroHealth / maxHealth, 0.0, 1.0) : 0.0;
    return out;
}

// The share of the stage's waves that is done, such as 0.3 for wave 3 of 10, or a full 1 while the
// boss waits. The result isn't clamped here; updateBadges does that for the bar.
double BattleScene::waveProgress(const GameState& state) {
    const Rules& rules = Rules::standard();
    const RunState& run = state.run;
    if (rules.bossEvery > 0 && run.stage % rules.bossEvery == 0 && run.bossGate < run.stage && !run.bossFight) {
        return 1;
    }
    return static_cast<double>(run.wave) / static_cast<double>(std::max<std::int64_t>(rules.wavesPerStage, 1));
}

BossKind BattleScene::landBoss(Land land) {
    return Waves::bossKind(land);
}

PixelBuffer BattleScene::pendingDot() {
    // In the rows, o is the outline, a the amber body and l a single light pixel; dots leave the
    // buffer untouched.
    static const char* const rows[] = {".ooooo.", "oaaaaao", "oalaaao", "oaaaaao", "oaaaaao", "oaaaaao", ".ooooo."};
    const RGBA light = RGBA::hex("#ffe2a8");
    PixelBuffer buffer(7, 7);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 7; ++x) {
            const char c = rows[y][x];
            if (c != '.') {
                buffer.set(x, y, c == 'o' ? numberOutline() : c == 'a' ? stage::amber : light);
            }
        }
    }
    return buffer;
}

// Draws an icon on first use and keeps it under its key, so a key must stand for one picture: draw
// is ignored once an image is stored. A failed drawing isn't stored and is tried again next time.
raster::ImageRef BattleScene::icon(const std::string& key, const std::function<PixelBuffer()>& draw) {
    const auto found = icons.find(key);
    if (found != icons.end()) {
        return found->second;
    }
    raster::ImageRef image = draw().image();
    if (image) {
        icons[key] = image;
    }
    return image;
}

void BattleScene::stopAll(const LayerRef& layer) {
    layer->removeAllAnimations();
    for (const LayerRef& sub : layer->sublayers()) {
        stopAll(sub);
    }
}

void BattleScene::setHero(HeroClass heroClass_) {
    heroClass = heroClass_;
    const std::string name(rawValue(heroClass_));
    const ArtRemap remap = HeroLook::remap(heroClass_, appearance, state ? &*state : nullptr);
    // With the same sprite and colours the node stays, and its loop and animations with it.
    if (hero->sprite() == name && hero->remap() == remap) {
        return;
    }
    // A node keeps its colours for life: new colours make a new node in place.
    const bool hidden = hero->root()->isHidden();
    // Opacity and hidden state move to the new node; otherwise a change of look would bring back a
    // hero that a tomb has replaced.
    const double opacity = hero->root()->opacity();
    const bool venom = !venomRim.empty();
    // The rim's layers hang in the old node and use its masks, so they go with it and are built
    // anew on the new one.
    removeVenomRim();
    hero->root()->removeFromSuperlayer();
    hero = character(name, remap, "idle", 0.9f, true, 0);
    hero->root()->setPosition({layout_.hero().x, layout_.hero().y});
    hero->root()->setZPosition(20);
    hero->root()->setHidden(hidden);
    hero->root()->setOpacity(opacity);
    actors->addSublayer(hero->root());
    if (venom) {
        showVenomRim();
    }
}

void BattleScene::setAppearance(const Appearance& value) {
    appearance = value;
    heroLookChanged();
}

// Changes the hero's colours on the spot when the look now gives others. It does nothing without a
// known hero class, so a look set while the unknown hero stands takes effect at the next sync.
void BattleScene::heroLookChanged() {
    if (!heroClass) {
        return;
    }
    const ArtRemap remap = HeroLook::remap(*heroClass, appearance, state ? &*state : nullptr);
    if (remap == hero->remap()) {
        return;
    }
    // All images in the new colours are baked before the swap, so the new node's animations find
    // them ready.
    library.bakeAll(rawValue(*heroClass), remap);
    stage::QuietTransaction quiet;
    // Loop, rim and whether it was moving are read before setHero, which may replace the node with
    // one that stands idle.
    const bool wasLooping = looping(*hero);
    const std::string loop = hero->loopName();
    const auto rim = hero->loopRim();
    setHero(*heroClass);
    hero->setLoop(loop, rim);
    if (wasLooping) {
        const double now = mediaNow();
        if (resting) {
            rest_.startRestLoops(now);
        } else {
            hero->startLoop(now, 0, false);
        }
    }
}

// Builds the boss from bossKind, bossEnraged and bossCracked, so these must be set first. An
// enraged boss shows its rage loop even when it is cracked too.
void BattleScene::addBoss() {
    removeBoss();
    const std::string loop = bossEnraged ? "rage" : bossCracked ? "cracked" : "idle";
    boss = character(std::string(art(bossKind)), {}, loop, bossEnraged ? 0.9f : 0.72f, true, 0);
    boss->root()->setPosition({layout_.boss().x, layout_.boss().y});
    boss->root()->setZPosition(10);
    // Named in the layer tree, where it stays while it leaves or falls.
    boss->root()->setName("boss");
    actors->addSublayer(boss->root());
    statics.setBoss(true, bossEnraged);
    setBossPool();
}

// Works without a boss as well, so that clearing code can call it freely.
void BattleScene::removeBoss() {
    if (boss) {
        boss->root()->removeFromSuperlayer();
    }
    if (bossPool) {
        bossPool->removeFromSuperlayer();
    }
    boss.reset();
    bossPool.reset();
    statics.setBoss(false, false);
}

void BattleScene::addMonster(std::int64_t slot, const std::string& artName) {
    auto n = character(artName, {}, "idle", 0.81f, true, 0);
    const auto& slots = layout_.slots();
    // A slot outside the range takes the nearest end place: with four places, slot 9 stands in the
    // last. The position is provisional, since relayoutMonsters places monsters by rank.
    const auto i = static_cast<std::size_t>(std::clamp<std::int64_t>(slot, 0, slots.size() - 1));
    n->root()->setPosition({slots[i].x, slots[i].y});
    n->root()->setZPosition(10);
    actors->addSublayer(n->root());
    // A node already in this slot would lose its entry while its layer stays on the stage, so
    // callers clear the slot or check that it is free first.
    monsters[slot] = std::move(n);
}

void BattleScene::clearMonsters() {
    for (const auto& [slot, n] : monsters) {
        n->root()->removeFromSuperlayer();
    }
    monsters.clear();
}

void BattleScene::dropTransients() {
    for (const auto& [id, layer] : transientLayers) {
        layer->removeFromSuperlayer();
    }
    transientLayers.clear();
    hits_.shownNumbers().clear();
    // Forgotten along with the numbers, so that a later wave doesn't start deaths from before the
    // change.
    spiritDeaths.clear();
}

// Gives each monster the place of its rank, not of its slot: with slots 1 and 3 left, they stand
// in places 0 and 1. Without a begin time nobody walks.
void BattleScene::relayoutMonsters(std::optional<double> begin, const std::map<std::int64_t, std::int64_t>& walks) {
    std::vector<StagePoint> places;
    if (boss) {
        places.assign(layout_.brood().begin(), layout_.brood().end());
    } else {
        places.assign(layout_.slots().begin(), layout_.slots().end());
    }
    const auto r = ranks(monsters);
    for (const auto& [slot, n] : monsters) {
        const std::int64_t rank = r.at(slot);
        // Ranks beyond the last place share it: with four places, rank 5 uses index 3.
        const StagePoint p = places[static_cast<std::size_t>(std::min<std::int64_t>(rank, places.size() - 1))];
        n->root()->setPosition({p.x, p.y});
        // The front monster lies on top at depth 10, and each one behind it one lower.
        n->root()->setZPosition(10 - static_cast<double>(rank));
        const auto walk = walks.find(slot);
        if (begin && walk != walks.end() && walk->second != 0) {
            // The final position is already set, so the animation only covers the way there and
            // nothing has to be moved when it ends.
            move(n->root(), "position.x", FrameTiming::easeOut(walk->second, 4), 1, *begin, "move", true);
        }
    }
}

void BattleScene::showShield() {
    if (shieldRing) {
        return;
    }
    const auto& box = hero->box();
    const double w = box.maxX - box.minX;
    const double h = box.maxY - box.minY;
    // The ring leaves two art pixels free at each side of the hero's box and one above and below:
    // a box of 12 by 16 gets a ring of 16 by 18.
    raster::ImageRef ring = StaticArt::ring(static_cast<int>(w + 4), static_cast<int>(h + 2), stage::cyan);
    // shieldRing stays empty when no image could be made, so the next call tries again.
    if (!ring) {
        return;
    }
    shieldRing = layers::Layer::make();
    shieldRing->setContents(std::move(ring));
    nearest(shieldRing);
    const auto p = hero->root()->position();
    shieldRing->setFrame(
        {p.x + (box.minX - 2) * scale_, p.y + (box.minY - 1) * scale_, (w + 4) * scale_, (h + 2) * scale_});
    shieldRing->setOpacity(0.7);
    // Just above the hero's depth of 20.
    shieldRing->setZPosition(21);
    actors->addSublayer(shieldRing);
}

void BattleScene::showVenomRim() {
    if (!venomRim.empty()) {
        return;
    }
    for (const auto side : {RimLight::Side::left, RimLight::Side::right}) {
        raster::ImageRef image =
            library.rimMask(hero->sprite(), hero->loopName(), 0, hero->remap(), side, stage::venom);
        if (!image) {
            continue;
        }
        LayerRef rim = layers::Layer::make();
        rim->setContents(std::move(image));
        nearest(rim);
        rim->setFrame(hero->body()->frame());
        rim->setOpacity(0.9);
        // Hung in the hero's offset layer, so the rims move with the body.
        hero->offset()->addSublayer(rim);
        venomRim.push_back(std::move(rim));
    }
    if (running) {
        status_.blinkVenomRim(mediaNow());
    }
}

void BattleScene::removeVenomRim() {
    for (const LayerRef& rim : venomRim) {
        rim->removeFromSuperlayer();
    }
    venomRim.clear();
}

void BattleScene::sync(const GameState& gameState, bool resting_) {
    const RunState& run = gameState.run;
    {
        stage::QuietTransaction quiet;
        // Stored before setHero, which reads state to work out the hero's colours.
        state = gameState;
        resting = resting_;
        if (resting && motion) {
            for (const auto& strip : motion->strips()) {
                strip.layer->removeAnimation("motion");
            }
        }
        if (resting) {
            stepOrigin.reset();
        }
        dropTransients();
        inkLayer.reset();
        inkBegin.reset();
        // Ink left from an earlier sync must not start over a new fight.
        syncedInk.reset();
        removeVenomRim();
        setHero(run.heroClass);
        hero->stop();
        hero->root()->setHidden(false);
        unknownHero->removeAllAnimations();
        unknownHero->setHidden(true);
        clearMonsters();
        removeBoss();
        if (shieldRing) {
            shieldRing->removeFromSuperlayer();
            shieldRing.reset();
        }
        rest_.removeRest();
        rest_.removeTomb();
        // Undoes what a death leaves on the node: its animation and the zero opacity set for the
        // tomb. setHero may have kept the same node.
        hero->root()->removeAnimation("death");
        hero->root()->setOpacity(1);
        heroPool->setHidden(resting);
        if (resting) {
            rest_.showRest();
        } else if (!run.respawnIn) {
            hero->setLoop("idle", std::nullopt);
            if (run.venomSeconds) {
                showVenomRim();
            }
            // Only a living boss makes this a boss fight; a dead one still in the list leads to
            // the plain layout below.
            const auto bossAt = std::find_if(run.monsters.begin(), run.monsters.end(),
                                             [](const Monster& m) { return m.isBoss && m.health > 0; });
            if (bossAt != run.monsters.end()) {
                const auto& fight = run.bossFight;
                bossEnraged = fight && fight->enraged;
                const auto first =
                    std::find_if(run.monsters.begin(), run.monsters.end(), [](const Monster& m) { return m.isBoss; });
                bossKind = first->bossKind.value_or(BossKind::bugBoss);
                // Only the walking tower can stand cracked. Kind, rage and cracks must all be
                // known before addBoss picks the loop.
                bossCracked = fight && bossKind == BossKind::walkingTower && fight->cracked.value_or(false);
                addBoss();
                // Only kept here: startLoopsAt lets the cloud appear, at once on a running stage
                // or later when it starts.
                syncedInk = fight ? fight->inkSeconds : std::nullopt;
                // The boss holds index 0, and indices 1 and 2 are its brood, with the index as the
                // slot.
                for (std::size_t i = 1; i <= 2 && i < run.monsters.size(); ++i) {
                    const Monster& m = run.monsters[i];
                    if (!m.isBoss && m.health > 0) {
                        addMonster(static_cast<std::int64_t>(i), monsterArt(m, run.stage, 0, true));
                    }
                }
            } else {
                for (std::size_t i = 0; i < 4 && i < run.monsters.size(); ++i) {
                    const Monster& m = run.monsters[i];
                    // The dead are left out but the living keep their slot numbers, so later
                    // commands find them. relayoutMonsters then closes the gaps.
                    if (m.health <= 0) {
                        continue;
                    }
                    const auto slot = static_cast<std::int64_t>(i);
                    addMonster(slot, monsterArt(m, run.stage, slot, false));
                    if (m.axeRaised.value_or(false)) {
                        // A raised axe must show at once, as if MonsterWindup had just played.
                        monsters[slot]->setLoop("windup", std::nullopt);
                    }
                }
            }
            relayoutMonsters(std::nullopt, {});
            if (run.shield > 0) {
                showShield();
            }
        } else {
            // Made transparent rather than hidden, so startLoopsAt still treats the hero as
            // present.
            hero->root()->setOpacity(0);
            heroPool->setHidden(true);
            rest_.showTomb(std::nullopt);
        }
        spirits().sync(run.spiritsActive(), resting          ? SpiritLayer::Mode::rest
                                            : !run.respawnIn ? SpiritLayer::Mode::fight
                                                             : SpiritLayer::Mode::hidden);
    }

    const BadgeValues badges = badgeValues(gameState);
    readyCue->setBoss(badges.readyBoss, mediaNow());
    {
        stage::QuietTransaction quiet;
        updateBadges(badges.pending, badges.bossReady, badges.rebirthWorth, badges.waves, badges.health);
    }
    if (running) {
        stage::QuietTransaction quiet;
        startLoopsAt(mediaNow());
    }
}

void BattleScene::setRunning(bool value) {
    running = value;
    stage::QuietTransaction quiet;
    if (value) {
        startLoopsAt(mediaNow());
    } else {
        // Forgotten so that the next start counts its steps from a new origin.
        stepOrigin.reset();
        stopStage();
    }
}

void BattleScene::startLoops() {
    if (running) {
        stage::QuietTransaction quiet;
        startLoopsAt(mediaNow());
    }
}

void BattleScene::startLoopsAt(double t) {
    // The check for a running blink keeps a repeated call from starting it over. Six steps shown
    // and six dark make one blink a second.
    if (!unknownHero->isHidden() && !unknownHero->animation("blink")) {
        KeyframeAnimation blinking = SpriteNode::keyframes("opacity", std::vector<double>{1.0, 0.0},
                                                           FrameTiming(std::vector<std::int64_t>{6, 6}), t);
        blinking.repeatCount = layers::repeatForever;
        unknownHero->addAnimation(std::move(blinking), "blink");
    }
    // At rest only the rest loops run; the fight's motion, monsters and cues below are passed
    // over.
    if (resting) {
        if (!looping(*hero)) {
            rest_.startRestLoops(t);
        }
        return;
    }
    if (!stepOrigin) {
        stepOrigin = t;
    }
    startMotion();
    if (!hero->root()->isHidden()) {
        hero->startLoop(t, 0, false);
    }
    for (const auto& [slot, n] : monsters) {
        if (!looping(*n)) {
            // Offset by slot so that the monsters don't move in unison: slot 0 gets a twelfth of a
            // second, slot 2 five twelfths.
            n->startLoop(t, static_cast<double>(2 * slot + 1) / 12, false);
        }
    }
    if (boss) {
        boss->startLoop(t, 0, false);
    }
    if (syncedInk) {
        const std::int64_t seconds = *syncedInk;
        // Cleared before the cloud starts, so stopping and starting the stage again doesn't bring
        // it back.
        syncedInk.reset();
        status_.inkCloud(seconds, t);
    }
    status_.blinkVenomRim(t);
    spirits().startLoops(t);
    startReadyCue(t);
}

// Takes the animations off the whole layer tree, then lets each node stop itself. The stage keeps
// standing, and startLoopsAt can set it moving again.
void BattleScene::stopStage() {
    dropTransients();
    stopAll(layer_);
    readyCue->removeAnimations();
    hero->stop();
    if (rest_.campfire()) {
        rest_.campfire()->stop();
    }
    if (boss) {
        boss->stop();
    }
    for (const auto& [slot, n] : monsters) {
        n->stop();
    }
    spirits().stop();
}

void BattleScene::showUnknownHero() {
    {
        stage::QuietTransaction quiet;
        // Without a class, heroLookChanged leaves the hidden hero alone until the next sync names
        // one.
        heroClass.reset();
        resting = false;
        dropTransients();
        clearMonsters();
        removeBoss();
        rest_.removeRest();
        rest_.removeTomb();
        if (shieldRing) {
            shieldRing->removeFromSuperlayer();
            shieldRing.reset();
        }
        spirits().sync({}, SpiritLayer::Mode::hidden);
        hero->stop();
        hero->root()->setHidden(true);
        heroPool->setHidden(false);
        unknownHero->setHidden(false);
    }
    readyCue->setBoss(BossKind::bugBoss, mediaNow());
    {
        stage::QuietTransaction quiet;
        for (const LayerRef& bar : {healthTrack, healthFill, waveTrack, waveFill, pendingBadge, bossBadge, runeBadge}) {
            bar->setHidden(true);
        }
        // Also clears readySince, so a boss that becomes ready later makes its arrival again.
        setReadyCue(false, false);
    }
    if (running) {
        stage::QuietTransaction quiet;
        startLoopsAt(mediaNow());
    }
}

void BattleScene::setBadges(const Badges& badges) {
    readyCue->setBoss(badges.readyBoss, mediaNow());
    stage::QuietTransaction quiet;
    updateBadges(badges.pending, badges.bossReady, badges.rebirthWorth, badges.waves, badges.health);
}

// Takes the boss's waiting time from the stage that this one replaces. With readySince already
// set, setReadyCue sees no new arrival and a long wait goes on counting.
void BattleScene::carryOver(const Stage* previous) {
    if (previous) {
        readySince = previous->bossReadySince();
        setStripShape(previous->stripShape());
    } else {
        readySince.reset();
    }
}

void BattleScene::setSpecialClock(SpecialGate::Clock clock) {
    gate = SpecialGate(std::move(clock));
}

void BattleScene::updateBadges(std::int64_t pending, bool bossReady, bool rebirthWorth, std::optional<double> waves,
                               std::optional<double> health) {
    const double ground = statics.layout.ground();
    // Health bar.
    healthBarKept = health.has_value();
    // The health bar appears only below half health, and not while the hero rests or a tomb
    // stands.
    const bool low = health && *health < 0.5;
    healthTrack->setHidden(!(low && !resting && !rest_.tomb()));
    healthFill->setHidden(healthTrack->isHidden());
    if (low) {
        const HitEffects::NumberBox bar = hits_.healthBarBox();
        const double x = layout_.bounds().minX() + bar.left * scale_;
        const double y = ground + bar.bottom * scale_;
        healthTrack->setFrame({x, y, (bar.right - bar.left) * scale_, scale_});
        // Rounded up to whole pixels of 12: a health of 0.3 gives 3.6 and so 4 pixels. At least
        // one pixel stays, even at zero.
        const double width = std::max(std::ceil(std::max(*health, 0.0) * 12), 1.0);
        healthFill->setFrame({x, y, width * scale_, scale_});
        healthFill->setBackgroundColor(fill(*health > 0.25 ? stage::amber : stage::rose));
    }
    // Wave bar.
    waveTrack->setHidden(!waves || resting || bossReady);
    waveFill->setHidden(waveTrack->isHidden());
    if (waves) {
        const double visible = layout_.visibleWidth();
        waveTrack->setFrame({0, 0, visible * scale_, scale_});
        // Clamped, so that a wave count beyond the stage's can't run past the screen: a share of
        // 0.3 of 200 visible pixels fills 60.
        const double share = std::min(std::max(*waves, 0.0), 1.0);
        waveFill->setFrame({0, 0, std::round(share * visible) * scale_, scale_});
        waveFill->setBackgroundColor(fill(*waves < 1 ? stage::cyan : stage::rose));
    }
    // Pending dot.
    pendingBadge->setHidden(pending < 1 || resting);
    if (pending >= 1) {
        if (raster::ImageRef dot = icon("pendingDot", pendingDot)) {
            const double w = dot->width();
            pendingBadge->setContents(dot);
            const auto& box = hero->box();
            // One pixel free to the left of the hero's box: a hero at 40 with minX 2 and a dot 7
            // wide gives 34.
            double x = hero->root()->position().x / scale_ + box.minX - w - 1;
            double row = box.maxY - 10;
            if (x < 0) {
                // No room left of the hero: the dot stands over its back instead of on it.
                x = 0;
                // Limited so that the dot stays three pixels below the top of the stage: a height
                // of 37 allows a row of 27 at most.
                row = std::min(box.maxY + 1, layout_.artSize().height - 3 - w);
            }
            pendingBadge->setFrame(
                {layout_.bounds().minX() + x * scale_, ground + row * scale_, w * scale_, w * scale_});
        }
    }
    bossBadge->setHidden(true);
    runeBadge->setHidden(!rebirthWorth || resting);
    setReadyCue(bossReady, bossReady && !resting);
}

void BattleScene::setReadyCue(bool ready, bool shown) {
    const double now = mediaNow();
    // Rest counts as not ready, so the wait and the arrival start afresh afterwards.
    if (!ready || resting) {
        readySince.reset();
        arrivalPending = false;
    } else if (!readySince) {
        // Only the change to ready starts the clock; later updates keep the first time.
        readySince = now;
        arrivalPending = true;
    }
    readyCue->setShown(shown);
    if (shown && running) {
        // A boss still leaving the stage goes first.
        const double from = std::max(now, bossGoneAt.value_or(now));
        startReadyCue(from);
        readyCue->wait(now, from);
    }
}

void BattleScene::startReadyCue(double begin) {
    // A hidden cue keeps its arrival pending until it is shown.
    if (readyCue->rim()->isHidden()) {
        return;
    }
    if (arrivalPending) {
        // Used up even under reduced motion, where the arrival isn't played.
        arrivalPending = false;
        if (!reduceMotion) {
            readyCue->arrive(begin);
            return;
        }
    }
    using Mode = BossReadyTiming::Mode;
    // Reduced motion holds the cue still. Otherwise it breathes, and turns slow once the boss has
    // waited bossLongWait at the time it begins.
    const Mode mode = reduceMotion                                         ? Mode::still
                      : begin - readySince.value_or(begin) >= bossLongWait ? Mode::slow
                                                                           : Mode::breath;
    const bool animating = readyCue->isAnimating();
    // The right loop is already running, and starting it again would make it jump.
    if (animating && readyCue->loopMode() == mode) {
        return;
    }
    // A cue that isn't moving is already still, so the still mode is needed only to replace a
    // running animation.
    if (reduceMotion && !animating) {
        return;
    }
    readyCue->start(mode, begin);
}

}  // namespace kestrovan

namespace kestrovan {

// Measures how long a change of look takes on a small scene made for the purpose, whose clock
// stays at 0. The art goes through the caller's library.
double BattleScene::rebakeSeconds(HeroClass heroClass_, ArtLibrary& artLibrary) {
    BattleScene scene(1, {0, 0, 220, 37}, artLibrary, false, [] { return 0.0; });
    scene.sync(GameState(heroClass_, 1), false);
    // Running first, so that the measured time also covers starting the new hero's loop.
    scene.setRunning(true);
    Appearance appearance;
    appearance[std::string(rawValue(heroClass_))] = LookModel::sampleLook(heroClass_).choices;
    const auto start = std::chrono::steady_clock::now();
    scene.setAppearance(std::move(appearance));
    // Taken before the scene is stopped, so only the change of look counts.
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    scene.setRunning(false);
    return spent.count();
}

}  // namespace kestrovan
