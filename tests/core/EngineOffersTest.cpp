/*
 * Checks how upgrade choices are offered, taken, picked automatically and repaired on loading.
 * availableEvolutions and upgradeCandidates say what may be offered, makeOffer turns that into a
 * short list, drawOfferIfNeeded serves the pending choices, and chooseUpgrade takes an option by
 * its place. The current offer, pending count, upgrade levels and evolutions live in the run
 * state, which the cases write directly. Offers draw from offerRng, apart from the generator that
 * loot uses.
 */
#include "EngineFixtures.h"
#include "core/Catalog.h"
#include "core/Engine.h"

#include <gtest/gtest.h>

namespace kestrovan {
namespace {

using namespace enginetest;

/// Every upgrade the class may take at the top level.
void maxEverything(Engine& engine) {
    // Upgrades at the top level can open evolutions, so a case that wants nothing left to offer
    // must fill run.evolutions as well.
    for (UpgradeID id : engine.upgradeCandidates()) {
        engine.state.run.upgradeLevels[id] = Catalog::maxLevel;
    }
}

// With no upgrade and no evolution left, each of the two pending choices is turned into ten times
// the stage's gold reward, scaled by the hero's gold multiplier, and no offer stays open.
TEST(EngineOffers, NothingLeftToOfferPaysGold) {
    Engine engine = fresh(HeroClass::bard);
    maxEverything(engine);
    engine.state.run.evolutions = {EvolutionID::raceCondition, EvolutionID::kernelPanic, EvolutionID::viralLoop};
    engine.state.run.stage = 3;
    engine.state.run.pendingChoices = 2;
    ASSERT_TRUE(engine.availableEvolutions().empty());
    GameEvents events;
    engine.drawOfferIfNeeded(events);
    // Worked out after the levels and evolutions are set, so that whatever they add to the
    // multiplier is included.
    const double gold = Rules::standard().goldReward(3) * 10 *
                        engine.heroStats(engine.activeEffectsAndSources().effects).goldMultiplier;
    EXPECT_EQ(events, (GameEvents{event::UpgradeSkipped{gold}, event::UpgradeSkipped{gold}}));
    EXPECT_EQ(engine.state.run.pendingChoices, 0);
    EXPECT_FALSE(engine.state.run.currentOffer.has_value());
    EXPECT_EQ(engine.state.run.gold, gold + gold);
}

// Serving 2^60 choices in one go would neither end in reasonable time nor fit its events in
// memory. A single call stops after at most 1000 events and leaves the rest pending, and the next
// tick carries on.
TEST(EngineOffers, AbsurdPendingCountIsServedInBoundedSteps) {
    Engine engine = fresh(HeroClass::bard);
    maxEverything(engine);
    engine.state.run.evolutions = {EvolutionID::raceCondition, EvolutionID::kernelPanic, EvolutionID::viralLoop};
    engine.state.run.pendingChoices = std::int64_t{1} << 60;
    engine.state.preferences.autoChoose = true;
    GameEvents events;
    engine.drawOfferIfNeeded(events);
    EXPECT_LE(events.size(), 1000u);
    EXPECT_GT(engine.state.run.pendingChoices, 0);
    EXPECT_FALSE(engine.tick(false).empty());
}

// Open evolutions take the first places without a random draw, and only the places left over are
// filled with drawn upgrades.
TEST(EngineOffers, EvolutionsComeFirstAndDrawNothing) {
    Engine one = fresh(HeroClass::warrior);
    one.state.run.upgradeLevels = {{UpgradeID::stackOverflow, 5}, {UpgradeID::edgeCase, 5}};
    one.state.run.evolutions = {EvolutionID::zeroDay};  // consumes edgeCase: raceCondition is gone too
    EXPECT_TRUE(one.availableEvolutions().empty());
    one.state.run.evolutions.clear();
    // raceCondition and zeroDay would share edgeCase; without backstab only raceCondition is open.
    ASSERT_EQ(one.availableEvolutions(), (std::vector{EvolutionID::raceCondition}));
    // Read before makeOffer, which moves the generator on.
    const std::uint32_t before = one.state.offerRng.state;
    const std::vector<Choice> offer = one.makeOffer();
    ASSERT_EQ(offer.size(), 3u);
    EXPECT_EQ(offer[0], Choice(choice::Evolution{EvolutionID::raceCondition}));
    EXPECT_TRUE(std::holds_alternative<choice::Upgrade>(offer[1]));
    EXPECT_TRUE(std::holds_alternative<choice::Upgrade>(offer[2]));
    EXPECT_NE(offer[1], offer[2]);
    // Two upgrades fill the two remaining places, one draw each. An extra draw for the evolution,
    // or a repeated draw to avoid a duplicate, would leave offerRng in another state.
    SeededRandom twoSteps{before};
    twoSteps.next();
    twoSteps.next();
    EXPECT_EQ(one.state.offerRng, twoSteps);

    Engine many = fresh(HeroClass::mage);
    // Eight upgrades at level 5 open enough evolutions to fill all three places, so no upgrade is
    // offered and the generator stays where it was.
    many.state.run.upgradeLevels = {{UpgradeID::stackOverflow, 5}, {UpgradeID::edgeCase, 5},
                                    {UpgradeID::retaliate, 5},     {UpgradeID::firewall, 5},
                                    {UpgradeID::renew, 5},         {UpgradeID::hotfix, 5},
                                    {UpgradeID::songOfFortune, 5}, {UpgradeID::garbageCollector, 5}};
    const std::uint32_t manyBefore = many.state.offerRng.state;
    EXPECT_EQ(many.makeOffer(), (std::vector<Choice>{choice::Evolution{EvolutionID::raceCondition},
                                                     choice::Evolution{EvolutionID::kernelPanic},
                                                     choice::Evolution{EvolutionID::rollback}}));
    EXPECT_EQ(many.state.offerRng.state, manyBefore);
}

// An offer is not padded to three. With all else at the top level and the evolutions taken, only
// overclock at 4 and evasion at 2 can still rise, so the offer has two options.
TEST(EngineOffers, TwoCandidatesGiveTwoOptions) {
    Engine engine = fresh(HeroClass::rogue);
    maxEverything(engine);
    engine.state.run.upgradeLevels[UpgradeID::overclock] = 4;
    engine.state.run.upgradeLevels[UpgradeID::evasion] = 2;
    engine.state.run.evolutions = {EvolutionID::zeroDay, EvolutionID::forkBomb, EvolutionID::viralLoop,
                                   EvolutionID::kernelPanic, EvolutionID::rollback};
    const std::vector<Choice> offer = engine.makeOffer();
    EXPECT_EQ(offer.size(), 2u);
    EXPECT_EQ(engine.upgradeCandidates(), (std::vector{UpgradeID::overclock, UpgradeID::evasion}));
}

// A choice is a zero-based place in the current offer. Place 1 is cleave, which goes from level 2
// to 3, uses up the one pending choice and closes the offer.
TEST(EngineOffers, ChoosingRecordsTheDecisionAndRaisesTheLevel) {
    Engine engine = fresh(HeroClass::warrior);
    engine.state.run.upgradeLevels[UpgradeID::cleave] = 2;
    engine.state.run.currentOffer = {choice::Upgrade{UpgradeID::overclock}, choice::Upgrade{UpgradeID::cleave}};
    engine.state.run.pendingChoices = 1;
    engine.state.run.level = 4;
    engine.state.run.ticks = 77;

    // Two options mean places 0 and 1. Other places give no events and must not leave a decision
    // behind.
    EXPECT_TRUE(engine.chooseUpgrade(2).empty());
    EXPECT_TRUE(engine.chooseUpgrade(-1).empty());
    EXPECT_TRUE(engine.state.run.decisions.empty());

    EXPECT_EQ(engine.chooseUpgrade(1), (GameEvents{event::UpgradeChosen{UpgradeID::cleave, 3}}));
    EXPECT_EQ(engine.state.run.upgradeLevels.at(UpgradeID::cleave), 3);
    EXPECT_EQ(engine.state.run.pendingChoices, 0);
    EXPECT_FALSE(engine.state.run.currentOffer.has_value());
    ASSERT_EQ(engine.state.run.decisions.size(), 1u);
    // The record keeps the whole offer, not just the option taken, along with the place 1, the
    // hero's level 4 and the tick count 77.
    EXPECT_EQ(engine.state.run.decisions[0],
              (Decision{{choice::Upgrade{UpgradeID::overclock}, choice::Upgrade{UpgradeID::cleave}}, 1, 4, 77, false}));
    // The offer is closed by now, so even place 0 gives nothing.
    EXPECT_TRUE(engine.chooseUpgrade(0).empty());
}

// zeroDay and raceCondition both need edgeCase. Evolving into zeroDay uses it up, so raceCondition
// stays shut although stackOverflow is still at level 5.
TEST(EngineOffers, EvolvingConsumesSharedIngredients) {
    Engine engine = fresh(HeroClass::rogue);
    engine.state.run.upgradeLevels = {
        {UpgradeID::backstab, 5}, {UpgradeID::edgeCase, 5}, {UpgradeID::stackOverflow, 5}};
    engine.state.run.currentOffer = {choice::Evolution{EvolutionID::zeroDay}};
    // One choice remains after the first is taken, so chooseUpgrade draws the next offer within
    // the same call; that is why UpgradeOffered is among its events.
    engine.state.run.pendingChoices = 2;
    const GameEvents events = engine.chooseUpgrade(0);
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events[0], GameEvent(event::Evolved{EvolutionID::zeroDay}));
    EXPECT_EQ(events[1], GameEvent(event::AchievementUnlocked{AchievementID::refactor}));
    EXPECT_TRUE(std::holds_alternative<event::UpgradeOffered>(events[2]));
    EXPECT_TRUE(engine.state.grimoire.contains("evolution-zeroDay"));
    EXPECT_TRUE(engine.availableEvolutions().empty());
    // currentOffer holds a value here, as the UpgradeOffered event above shows. The used-up
    // edgeCase must not come back as a plain upgrade either.
    for (const Choice& option : *engine.state.run.currentOffer) {
        EXPECT_NE(option, Choice(choice::Evolution{EvolutionID::raceCondition}));
        EXPECT_NE(option, Choice(choice::Upgrade{UpgradeID::edgeCase}));
    }
}

// autoPick returns a place in the offer and does not take the option itself. Of the four profiles
// only economy passes over overclock here, for billableHours in place 2.
TEST(EngineOffers, AutoPickFollowsTheProfile) {
    Engine engine = fresh(HeroClass::bard);
    engine.state.run.upgradeLevels = {{UpgradeID::overclock, 2}, {UpgradeID::billableHours, 1}};
    const std::vector<Choice> offer{choice::Upgrade{UpgradeID::overclock}, choice::Upgrade{UpgradeID::cacheHit},
                                    choice::Upgrade{UpgradeID::billableHours}};
    struct Case {
        AutoChooseProfile profile;
        std::int64_t expected;
    };
    for (const Case& c : {Case{AutoChooseProfile::economy, 2}, Case{AutoChooseProfile::defense, 0},
                          Case{AutoChooseProfile::attack, 0}, Case{AutoChooseProfile::classFirst, 0}}) {
        engine.state.preferences.autoChooseProfile = c.profile;
        EXPECT_EQ(engine.autoPick(offer), c.expected) << rawValue(c.profile);
    }
    engine.state.preferences.autoChooseProfile = AutoChooseProfile::classFirst;
    // An evolution in the last place beats lullaby even under classFirst; without the evolution,
    // the next check expects lullaby in place 1.
    EXPECT_EQ(engine.autoPick({choice::Upgrade{UpgradeID::overclock}, choice::Upgrade{UpgradeID::lullaby},
                               choice::Evolution{EvolutionID::viralLoop}}),
              2);
    EXPECT_EQ(engine.autoPick({choice::Upgrade{UpgradeID::overclock}, choice::Upgrade{UpgradeID::lullaby}}), 1);
    // An empty offer also gives 0, so the result alone does not show that there is an option to
    // take.
    EXPECT_EQ(engine.autoPick({}), 0);
}

// The Engine constructor does the repair, so a state from a save is put right before the first
// tick. An offer survives only if a choice is pending, the list is not empty and its option is one
// this hero may take now.
TEST(EngineOffers, LoadedOffersAreRepaired) {
    struct Case {
        std::int64_t pending;
        std::vector<Choice> offer;
        bool kept;
        std::int64_t pendingAfter;
    };
    // A negative pending count becomes 0. When a bad offer is dropped, a positive count stays, so
    // the player keeps the choice and a new offer can be drawn for it.
    const std::vector<Case> cases{
        {1, {choice::Upgrade{UpgradeID::cleave}}, true, 1},
        {0, {choice::Upgrade{UpgradeID::cleave}}, false, 0},
        {-2, {choice::Upgrade{UpgradeID::cleave}}, false, 0},
        {1, {choice::Upgrade{UpgradeID::fireball}}, false, 1},   // another class's upgrade
        {1, {choice::Upgrade{UpgradeID::overclock}}, false, 1},  // already at level 5
        {1, {choice::Evolution{EvolutionID::rollback}}, false, 1},
        {1, {}, false, 1},
    };
    for (const Case& c : cases) {
        GameState state(HeroClass::warrior, 3);
        state.run.upgradeLevels = {{UpgradeID::overclock, 5}};
        state.run.pendingChoices = c.pending;
        state.run.currentOffer = std::optional<std::vector<Choice>>(c.offer);  // whole: GCC 12 misreads the other form
        const Engine engine(state, Rules::standard());
        EXPECT_EQ(engine.state.run.currentOffer.has_value(), c.kept) << c.pending;
        EXPECT_EQ(engine.state.run.pendingChoices, c.pendingAfter);
    }
}

}  // namespace
}  // namespace kestrovan
