#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "core/Choice.h"
#include "core/Effect.h"
#include "core/GameEvent.h"
#include "core/GameState.h"
#include "core/HeroStats.h"
#include "core/Identifiers.h"
#include "core/ImpactSource.h"
#include "core/Item.h"
#include "core/KillCause.h"
#include "core/Monster.h"
#include "core/MonsterTraits.h"
#include "core/Rules.h"
#include "core/RunRecord.h"
#include "core/SlotList.h"
#include "core/SpiritAttack.h"
#include "core/TickContext.h"

namespace kestrovan {

using GameEvents = std::vector<GameEvent>;

/// The rules engine: the tunable rules applied to the whole persistent game. Every change goes
/// through an operation that returns the events it caused, in order; `tick` advances one second.
class Engine {
public:
    /// The tunables; never changed by the engine.
    Rules rules;
    /// The persistent game; every action mutates it.
    GameState state;
    /// Effects added on top of everything the game state grants; the game never fills it.
    std::vector<Effect> extraEffects;
    /// Damage dealt to monsters by this engine value (each hit counted up to the target's
    /// remaining health); not saved.
    double damageTotal = 0;

    // ---- Construction -------------------------------------------------------------------------

    /// Builds the engine over a game state. Rules with problems are a programming error and stop
    /// the program. A dead or unset hero starts at full health; a hero above its maximum is
    /// clamped down; the pending offer is repaired.
    Engine(GameState state, Rules rules);
    /// A fresh game of `heroClass` from `seed`.
    static Engine newGame(HeroClass heroClass, std::uint32_t seed, const Rules& rules = Rules::standard());

    // ---- Hero numbers (Engine.cpp) ------------------------------------------------------------

    /// Every effect that shapes the hero now, with the parallel list of their sources.
    ActiveEffects activeEffectsAndSources() const;
    /// The hero numbers under `effects`.
    HeroStats heroStats(const std::vector<Effect>& effects) const;
    double heroMaxHealth() const;
    double heroAttack() const;
    /// Both recipe upgrades of every evolution taken.
    std::set<UpgradeID> consumedUpgrades() const;
    /// The run stands on a boss stage whose boss is not yet beaten.
    bool atBossGate() const;
    /// The next tick only counts down the respawn wait.
    bool nextTickIsSilent() const;

    /// Buys one forge level when the gold allows.
    GameEvents forge();
    GameEvents setPreferences(const Preferences& preferences);

    // ---- The tick (EngineTick.cpp) ------------------------------------------------------------

    /// One second of play, with the spirits that fight this second.
    GameEvents tick(bool restBonus, const std::vector<SpiritID>& spirits);
    GameEvents tick(bool restBonus);

    // ---- Combat (EngineCombat.cpp) ------------------------------------------------------------

    void mainHit(std::int64_t target, TickContext& ctx);
    void tickPoison(TickContext& ctx);
    void counterAttack(TickContext& ctx);
    void tickSpores(TickContext& ctx);
    void tickVenom(TickContext& ctx);
    void joinRoachlings(TickContext& ctx);
    /// A monster's health has dropped to 0 or less.
    void kill(std::int64_t index, const KillCause& cause, TickContext& ctx);
    /// Pays experience and gold for a kill, then levels up and auto-forges.
    void reward(std::int64_t target, double multiplier, TickContext& ctx);
    /// The slot a healer beside `besides` would heal.
    std::optional<std::int64_t> healTarget(std::int64_t besides) const;

    // ---- Effects (EngineEffects.cpp) ----------------------------------------------------------

    /// Carries out one fired effect.
    void apply(const Effect& effect, const ImpactSource& source, std::optional<std::int64_t> target, double hitDamage,
               std::int64_t depth, TickContext& ctx);
    void stun(std::int64_t index, std::int64_t attacks);
    /// Ends every lasting harm on the hero: spores, venom and frost.
    void cureHero();

    // ---- Level-up offers (EngineOffers.cpp) ---------------------------------------------------

    GameEvents chooseUpgrade(std::int64_t optionIndex);
    GameEvents choose(std::int64_t optionIndex, bool automatic);
    void drawOfferIfNeeded(GameEvents& events);
    std::vector<Choice> makeOffer();
    std::vector<UpgradeID> upgradeCandidates() const;
    std::vector<EvolutionID> availableEvolutions() const;
    std::int64_t autoPick(const std::vector<Choice>& offer) const;
    void sanitizeOffer();

    // ---- Loot (EngineLoot.cpp) ----------------------------------------------------------------

    void dropLoot(std::int64_t rarityRolls, Rarity minimum, GameEvents& events);
    void receive(const Item& item, GameEvents& events);
    void stash(const Item& item, GameEvents& events);
    bool isUpgrade(const Item& item) const;
    GameEvents equip(std::int64_t itemID);

    // ---- Boss fights (EngineBoss.cpp) ---------------------------------------------------------

    GameEvents fightBoss();
    void startBossFight(GameEvents& events);
    void autoFightBoss(GameEvents& events);
    bool bossDefeatedThisTick() const;
    void winBossFight(TickContext& ctx);
    void loseBossFight(bool escaped, TickContext& ctx);
    void tickBossTimer(TickContext& ctx);
    /// The standing monsters in the order the hero attacks them.
    std::vector<std::int64_t> frontToBack() const;
    void regenerate(TickContext& ctx);
    void joinBrood(TickContext& ctx);
    void announceBossPhases(std::int64_t slot, TickContext& ctx);
    void crackTower(std::int64_t slot, TickContext& ctx);
    void callBrood(std::int64_t slot, TickContext& ctx);
    /// The damage the walking tower actually takes while its skin is whole.
    double stoneskinScaled(std::int64_t slot, double damage) const {
        const Monster& monster = state.run.monsters[static_cast<std::size_t>(slot)];
        if (monster.bossKind == BossKind::walkingTower && monster.health > monster.maxHealth * rules.stoneskinUntil) {
            return damage * rules.stoneskinFactor;
        }
        return damage;
    }

    // ---- Spirits (EngineSpirits.cpp) ----------------------------------------------------------

    /// Each spirit once, in the order first given.
    static std::vector<SpiritID> distinct(const std::vector<SpiritID>& spirits);
    /// The same, written over `into` (its storage is reused).
    static void distinct(const std::vector<SpiritID>& spirits, std::vector<SpiritID>& into);
    void updateActiveSpirits(const std::vector<SpiritID>& spirits, TickContext& ctx);
    void spiritStep(const std::vector<SpiritID>& spirits, TickContext& ctx);
    void strike(SpiritID spirit, const SpiritAttack& attack, TickContext& ctx);
    GameEvents awaken(SpiritID spirit);

    // ---- Rebirth and runes (EngineRebirth.cpp) ------------------------------------------------

    std::int64_t runesForRebirth() const;
    RunRecord currentRunRecord() const;
    bool canRebirth() const;
    bool rebirthWorthIt() const;
    GameEvents rebirth(HeroClass heroClass);
    void autoRebirth(GameEvents& events);
    std::int64_t runeCost(RuneID rune) const;
    GameEvents buyRune(RuneID rune);

    // ---- Achievements and impact (EngineRebirth.cpp) ------------------------------------------

    void checkAchievements(GameEvents& events);
    void creditDamage(double amount, const std::optional<ImpactSource>& source, const TickContext& ctx);
    void creditSupport(double amount, const ImpactSource& source);
    RunRecord record(std::int64_t runes) const;

    /// Compares the rules, the state, the extra effects and the damage total.
    friend bool operator==(const Engine& a, const Engine& b);

private:
    struct Cache;
    /// The active effects of the current state, rebuilt only when what they depend on changed.
    std::shared_ptr<const EffectTable> effectTable() const;
    /// The same table without sharing it: valid until the effects are rebuilt.
    const EffectTable& currentEffectTable() const;
    /// Marks the cached effects as current (while a tick runs) or as to be checked again.
    void trustEffects(bool trusted) const;
    /// Marks the rules as unchanged for the rest of a tick (the engine never changes them).
    void trustRules(bool trusted) const;
    /// The hero numbers of the current state.
    HeroStats currentStats() const;
    HeroStats statsFrom(const EffectSums& sums) const;
    /// Rules::monsterAttack of the current stage, kept between calls.
    double stageMonsterAttack() const;
    /// rewardGrowth raised to (stage - 1), kept between calls.
    double stageRewardGrowth() const;
    /// Rules::xpToNextLevel of the current level and Rules::forgeCost of the current forge
    /// level, kept between calls.
    double xpToNextLevelNow() const;
    double forgeCostNow() const;
    Cache& cache() const;
    /// The traits of a kind, or of a monster (a boss has the plain traits), from a table kept
    /// as long as the rules stay the same.
    const MonsterTraits& traitsOf(MonsterKind kind) const {
        if (traitsTable_.table != nullptr) {
            return (*traitsTable_.table)[static_cast<std::size_t>(kind)];
        }
        return checkedTraitsOf(kind);
    }
    const MonsterTraits& traitsOf(const Monster& monster) const {
        return monster.kind.has_value() ? traitsOf(*monster.kind) : plainTraits();
    }
    const MonsterTraits& checkedTraitsOf(MonsterKind kind) const;
    const MonsterTraits& plainTraits() const;
    void refreshTraits() const;

    /// Fires the effects of one trigger kind (chance roll, then apply).
    void fire(std::size_t triggerKind, std::optional<std::int64_t> target, double hitDamage, std::int64_t depth,
              TickContext& ctx);
    /// Credits damage that has a single source (creditDamage with a source, kept inline).
    void creditTo(double amount, const ImpactSource& source) {
        if (amount > 0) {
            state.run.damageBySource[source] += amount;
        }
    }
    /// Deals damage to a monster: damage total, credit, health, boss checks, kill.
    void dealDamage(std::int64_t slot, double damage, const std::optional<ImpactSource>& source, const KillCause& cause,
                    TickContext& ctx);
    /// A hit other than the main hit on a standing monster: shell, stoneskin and hit cap, then
    /// `announce(slot, damage, capped)` and the damage.
    template <typename Announce>
    void effectHit(std::int64_t slot, double damage, const ImpactSource& source, const KillCause& cause,
                   TickContext& ctx, Announce announce);
    /// Cuts `damage` down to the hit cap of the monster in `slot`, announcing the cut; true when it cut.
    bool capHit(std::int64_t slot, const MonsterTraits& traits, double& damage, TickContext& ctx);
    SlotList frontToBackSlots() const;
    /// The first slot of frontToBackSlots, without building the list; none when nothing stands.
    std::optional<std::int64_t> frontSlot() const;
    void spawnWave(TickContext& ctx);
    void fireEvery(std::int64_t tick, TickContext& ctx);
    void fireOnKill(std::int64_t index, const KillCause& cause, TickContext& ctx);
    void payForge(GameEvents& events);

    /// Derived values kept between calls; never part of the engine's value.
    struct CacheHolder {
        std::shared_ptr<Cache> cache;
        CacheHolder() = default;
        CacheHolder(const CacheHolder&) {}
        CacheHolder& operator=(const CacheHolder&) {
            cache.reset();
            return *this;
        }
        CacheHolder(CacheHolder&&) noexcept = default;
        CacheHolder& operator=(CacheHolder&&) noexcept = default;
    };
    mutable CacheHolder cache_;
    /// The cache's traits table while a tick runs (the rules cannot change then); null otherwise.
    struct TraitsTable {
        const std::array<MonsterTraits, allCases<MonsterKind>().size()>* table = nullptr;
        TraitsTable() = default;
        TraitsTable(const TraitsTable&) {}
        TraitsTable& operator=(const TraitsTable&) { return *this; }
    };
    mutable TraitsTable traitsTable_;
};

}  // namespace kestrovan
