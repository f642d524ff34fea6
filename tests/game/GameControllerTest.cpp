/*
 * Drives a game controller by hand and checks what it changes, whom it tells and what it writes to
 * disk. The start state decides whether there is a game at all; after that, ticks, player
 * decisions, agent updates and rest spans all go through the controller. Tests read the outcome
 * from its getters, from counters fed by observers and sinks, and from a real save folder.
 * Counting the writes empties that folder, so a test that wants the saved contents must read them
 * before counting or save again.
 */
#include "game/GameController.h"

#include "GameFixtures.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace kestrovan {
namespace {

using Field = GameController::Field;
using fixtures::at;
using fixtures::baseTime;

// A hero waiting this long to respawn makes every tick silent: no events, no spending.
constexpr std::int64_t longWait = 100'000;

// With no events to trigger anything, only the tick count can make a save fall due. The longest
// test on this state plays 420 ticks, far fewer than the wait, so it stays silent throughout.
GameState silentState() {
    GameState state(HeroClass::warrior, 9);
    state.run.respawnIn = longWait;
    return state;
}

// Has enough to spend that forging, buying a rune and a rebirth take effect when the tests ask for
// them.
GameState fightingState() {
    GameState state(HeroClass::warrior, 9);
    state.run.gold = 1e6;
    state.bossesDefeatedTotal = 1;
    state.runes = 1000;
    return state;
}

// The folder comes before the store, which needs its path. The controller comes after the store,
// the clock and the date, so it is destroyed before them.
struct ControllerFixture : ::testing::Test {
    fixtures::SaveFolder folder;
    std::shared_ptr<Store> store = std::make_shared<Store>(SaveStore(folder.path()));
    std::shared_ptr<ManualMonotonicClock> clock = std::make_shared<ManualMonotonicClock>();
    // The wall date the controller asks for, 1000 seconds after the date that saveOf stamps. It
    // moves only when a test assigns it and is independent of the monotonic clock.
    Date now = at(baseTime + 1000);
    std::unique_ptr<GameController> controller;
    std::map<Field, int> told;

    // A null store argument falls back to the fixture's store, so a controller without a store has
    // to be built directly. The seed for a new game is fixed at 77, which lets a test predict the
    // generator's state.
    void make(StartState start, std::shared_ptr<Store> using_ = nullptr, std::optional<DebugStage> debug = {}) {
        controller = std::make_unique<GameController>(
            using_ ? using_ : store, clock, [this] { return now; }, std::move(start), debug,
            GameRandomness{[] { return 77u; }, SinkID::random});
        // Counting starts at zero for each controller, and whatever its constructor does comes
        // before the observers are attached.
        told.clear();
        for (const Field f : {Field::engine, Field::rest, Field::mana, Field::agentStatuses, Field::runEndDates,
                              Field::appearance, Field::snapshot, Field::message}) {
            // The entry appears with the first notification, so an empty map means nobody was
            // told. Reading a field with brackets also inserts an entry, with count 0.
            controller->observe(f, [this, f] { ++told[f]; });
        }
    }
    void makeRun(GameState state, double rest = 0, ManaLedger mana = {}) {
        make(start_state::Run{fixtures::saveOf(std::move(state), rest, std::move(mana)), std::nullopt});
    }
    // How many saves reached the folder since the last call (2 means two or more), emptying it.
    int writes() {
        // A second save leaves the earlier one as save.bak, so both files together mean at least
        // two writes.
        const bool json = std::filesystem::exists(folder.path() / "save.json");
        const bool bak = std::filesystem::exists(folder.path() / "save.bak");
        for (const char* name : {"save.json", "save.bak"}) {
            // Removing a file that is absent is no error here. Once the files are gone, saved()
            // throws until the next save.
            std::filesystem::remove(folder.path() / name);
        }
        return json ? (bak ? 2 : 1) : 0;
    }
    // save.json; a test without one fails.
    SaveFile saved() const {
        // Read through a separate SaveStore, so the result comes from the disk and not from what
        // the controller holds.
        auto file = SaveStore(folder.path()).peek();
        if (!file) {
            throw std::runtime_error("no save.json");
        }
        return *file;
    }
};

TEST_F(ControllerFixture, SaveFallsDueEverySixtyTicksAndOnlyOncePerBatch) {
    makeRun(silentState());
    // Zero and negative batches are ignored altogether: no observer hears of them.
    controller->tick(0);
    controller->tick(-3);
    EXPECT_TRUE(told.empty());

    controller->tick(59);
    EXPECT_EQ(writes(), 0);
    EXPECT_EQ(controller->ticksSinceSave(), 59);
    // 59 and 2 make 61, so one save falls due and 1 tick is carried over. The following 59 then
    // complete the next sixty exactly.
    controller->tick(2);
    EXPECT_EQ(controller->ticksSinceSave(), 1);
    ASSERT_EQ(writes(), 1);
    controller->tick(59);
    EXPECT_EQ(controller->ticksSinceSave(), 0);
    EXPECT_EQ(writes(), 1);
    controller->tick(60);
    EXPECT_EQ(controller->ticksSinceSave(), 0);
    EXPECT_EQ(writes(), 1);
    // Needed because writes() has just removed the file. The batches 59, 2, 59 and 60 add up to
    // the 180 ticks expected below.
    controller->saveNow();
    EXPECT_EQ(saved().game.totalTicks, 180);  // the save holds the state after the batch
}

TEST_F(ControllerFixture, RestAndManaAreSpentOnlyOnSecondsThatPlay) {
    GameState state(HeroClass::warrior, 9);
    state.run.respawnIn = 3;
    ManaLedger mana;
    mana.balance[Agent::codex] = 100;
    makeRun(state, 10, mana);
    // Three ticks use up the respawn wait and cost nothing. The fourth is the first with play in
    // it and takes one unit of rest and one of mana.
    controller->tick(3);
    EXPECT_EQ(controller->rest().balance, 10);
    EXPECT_EQ(controller->mana().balance.at(Agent::codex), 100);
    EXPECT_FALSE(controller->engine()->nextTickIsSilent());
    controller->tick(1);
    EXPECT_EQ(controller->rest().balance, 9);
    EXPECT_EQ(controller->mana().balance.at(Agent::codex), 99);

    // A balance below one unit is spent down to zero and does not go negative.
    makeRun(GameState(HeroClass::mage, 1), 0.4);
    controller->tick(1);
    EXPECT_EQ(controller->rest().balance, 0);
}

TEST_F(ControllerFixture, AtMostThreeAgentsPayPerTickMostRecentFirst) {
    ManaLedger mana;
    for (const Agent agent : {Agent::codex, Agent::cursor, Agent::kimi, Agent::openCode}) {
        mana.balance[agent] = 50;
    }
    // The dates rank the agents codex, kimi, openCode, cursor. The first three pay 1 per tick,
    // going from 50 to 45 in five ticks, and cursor as the fourth pays nothing. The snapshot lists
    // the payers in the same order.
    mana.lastTokensAt = {{Agent::codex, at(baseTime + 4)},
                         {Agent::cursor, at(baseTime + 1)},
                         {Agent::kimi, at(baseTime + 3)},
                         {Agent::openCode, at(baseTime + 2)}};
    makeRun(GameState(HeroClass::rogue, 4), 0, mana);
    controller->tick(5);
    const auto& balance = controller->mana().balance;
    EXPECT_EQ(balance.at(Agent::codex), 45);
    EXPECT_EQ(balance.at(Agent::kimi), 45);
    EXPECT_EQ(balance.at(Agent::openCode), 45);
    EXPECT_EQ(balance.at(Agent::cursor), 50);
    EXPECT_EQ(controller->snapshot()->activeSpirits,
              (std::vector<SpiritID>{spirit(Agent::codex), spirit(Agent::kimi), spirit(Agent::openCode)}));
}

TEST_F(ControllerFixture, SinksGetEachBatchWithTheStateAfterItAndMayChangeTheSinkList) {
    makeRun(GameState(HeroClass::warrior, 9));
    std::vector<std::size_t> first;
    std::vector<std::int64_t> ticksSeen;
    int added = 0;
    // Declared before the sink is added because the callback captures it by reference and uses it
    // to remove itself.
    SinkID self{};
    self = controller->addSink([&](const GameEvents& events, const GameState& state) {
        first.push_back(events.size());
        ticksSeen.push_back(state.totalTicks);
        // A sink added during delivery must wait for the next batch. Called in the first one as
        // well, it would bring the count to 2 instead of 1.
        controller->addSink([&](const GameEvents&, const GameState&) { ++added; });
        controller->removeSink(self);
    });
    controller->tick(30);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_GT(first[0], 0u);
    // The sink sees the state after all 30 ticks, not the state at the time of each event.
    EXPECT_EQ(ticksSeen[0], 30);
    controller->tick(30);
    EXPECT_EQ(first.size(), 1u);  // it removed itself
    EXPECT_EQ(added, 1);

    makeRun(silentState());
    int calls = 0;
    controller->addSink([&](const GameEvents&, const GameState&) { ++calls; });
    told.clear();
    controller->tick(5);
    EXPECT_EQ(calls, 0);  // no events reach no sink
    // Observers are told once per batch, not once per tick: five ticks, one notification.
    EXPECT_EQ(told[Field::engine], 1);
    EXPECT_EQ(told[Field::snapshot], 1);  // the state changed
}

TEST_F(ControllerFixture, RunEndsAreStampedBeforePublishingAndPrunedWhenTheyLeaveTheHistory) {
    makeRun(fightingState());
    // Moved away from the starting date so that the stamp can only come from the moment of the
    // rebirth.
    now = at(baseTime + 5000);
    std::optional<Date> stampedBeforeSnapshot;
    // Looks for run 1 at the moment the snapshot is published. If the date were entered only
    // afterwards, an observer drawing the history would find a finished run without its date.
    controller->observe(Field::snapshot, [&] {
        const auto found = controller->runEndDates().find(1);
        if (found != controller->runEndDates().end()) {
            stampedBeforeSnapshot = found->second;
        }
    });
    controller->rebirth(HeroClass::bard);
    EXPECT_EQ(stampedBeforeSnapshot, at(baseTime + 5000));
    EXPECT_EQ(writes(), 1);  // a rebirth is saved at once

    GameState state = fightingState();
    SaveFile file = fixtures::saveOf(state);
    // Only run 3 is in the history, so the date of run 99 has no run to belong to. It must be gone
    // from memory and from the file after a save.
    file.runEndDates = {{3, at(baseTime)}, {99, at(baseTime)}};
    file.game.history.resize(1);
    file.game.history[0].number = 3;
    make(start_state::Run{file, std::nullopt});
    controller->saveNow();
    EXPECT_EQ(controller->runEndDates(), (std::map<std::int64_t, Date>{{3, at(baseTime)}}));
    EXPECT_EQ(saved().runEndDates, controller->runEndDates());
}

TEST_F(ControllerFixture, DecisionsSaveByTheirFlagOrByTheirEvents) {
    makeRun(fightingState());
    int sinkCalls = 0;
    controller->addSink([&](const GameEvents&, const GameState&) { ++sinkCalls; });
    told.clear();
    // Forging reaches the sinks and the snapshot but writes nothing by itself; it waits for the
    // next save.
    controller->forge();
    EXPECT_EQ(sinkCalls, 1);
    EXPECT_EQ(told[Field::snapshot], 1);
    EXPECT_EQ(writes(), 0);

    // Setting preferences produces no events, so the sink count stays at 1, yet it saves
    // immediately.
    controller->setPreferences(controller->engine()->state.preferences);  // unchanged, still saved
    EXPECT_EQ(sinkCalls, 1);
    EXPECT_EQ(writes(), 1);

    controller->buyRune(RuneID::might);
    EXPECT_EQ(writes(), 1);

    // Without a game, decisions have nothing to act on: no observer is told and no file is
    // written.
    make(start_state::ChooseClass{std::nullopt});
    controller->forge();
    controller->setPreferences(Preferences{});
    EXPECT_EQ(told[Field::engine], 0);
    EXPECT_EQ(writes(), 0);
}

TEST_F(ControllerFixture, BlockedControllerHasNoGameAndRefusesANewOne) {
    store->load(at(baseTime));  // nothing there; the controller is told it is blocked
    make(start_state::Blocked{AppMessage::tooNew(8)});
    EXPECT_TRUE(controller->isBlocked());
    EXPECT_FALSE(controller->engine().has_value());
    EXPECT_FALSE(controller->snapshot().has_value());
    EXPECT_EQ(controller->message(), AppMessage::tooNew(8));
    controller->tick(10);
    // Refused, so a blocked controller cannot put a new game in place of the save that blocked it.
    controller->startNewGame(HeroClass::mage);
    controller->saveNow();
    EXPECT_FALSE(controller->engine().has_value());
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(writes(), 0);
}

TEST_F(ControllerFixture, NewGameAwakensAgentsWithTokensOrManaAndKeepsTheLedgers) {
    make(start_state::ChooseClass{std::nullopt});
    // Agents may report before a class is chosen. The ledger takes the tokens in memory, and the
    // first game later wakes codex but not kimi, which has none.
    controller->applyAgents({{Agent::codex, 5000}, {Agent::kimi, 0}}, {}, "2026-12-13");
    EXPECT_FALSE(controller->engine().has_value());
    EXPECT_GT(controller->mana().outputToday.at(Agent::codex), 0);
    EXPECT_EQ(writes(), 0);  // nothing to write without a game

    // Copied before the ticks, because ticks without a game must not spend mana. The file written
    // with the new game has to match this copy.
    ManaLedger withBalance = controller->mana();
    controller->tick(3);
    controller->startNewGame(HeroClass::cleric);
    ASSERT_TRUE(controller->engine().has_value());
    // An engine made directly with seed 77 has the same generator state, which shows that the
    // drawn seed is the one used.
    EXPECT_EQ(controller->engine()->state.rng, Engine::newGame(HeroClass::cleric, 77).state.rng);  // the drawn seed
    EXPECT_EQ(controller->engine()->state.run.heroClass, HeroClass::cleric);
    EXPECT_EQ(controller->engine()->state.awakenedSpirits(), std::set<SpiritID>{spirit(Agent::codex)});
    EXPECT_EQ(controller->ticksSinceSave(), 0);
    // Checked before writes(), which deletes the file.
    EXPECT_EQ(saved().mana, withBalance);  // the ledger reaches the disk with the first game
    EXPECT_EQ(writes(), 1);

    controller->setAgentStatuses({{Agent::codex, AgentStatus::connected()}});
    controller->tick(20);
    // Twenty ticks were pending towards the next save; a new game starts that count and its total
    // ticks from zero.
    controller->startNewGame(HeroClass::bard);  // replaces the whole game, keeps ledgers and statuses
    EXPECT_EQ(controller->engine()->state.totalTicks, 0);
    EXPECT_EQ(controller->agentStatuses().size(), 1u);
    EXPECT_EQ(controller->ticksSinceSave(), 0);
}

TEST_F(ControllerFixture, AgentUpdatesSaveOnlyWhenTheLedgerChangedOrSpiritsWoke) {
    makeRun(GameState(HeroClass::mage, 2));
    controller->applyAgents({{Agent::codex, 4000}, {Agent::cursor, 0}}, {{Agent::codex, at(baseTime)}}, "2026-12-13");
    EXPECT_EQ(controller->engine()->state.awakenedSpirits(), std::set<SpiritID>{spirit(Agent::codex)});
    EXPECT_EQ(writes(), 1);
    told.clear();
    // The numbers are totals for the day, not additions, so repeating them leaves the ledger as it
    // was and there is nothing to save.
    controller->applyAgents({{Agent::codex, 4000}, {Agent::cursor, 0}}, {{Agent::codex, at(baseTime)}}, "2026-12-13");
    EXPECT_EQ(writes(), 0);
    EXPECT_EQ(told[Field::mana], 1);  // told of the in-place update all the same

    ManaLedger cursorMana;
    cursorMana.balance[Agent::cursor] = 500;
    makeRun(GameState(HeroClass::mage, 2), 0, cursorMana);
    // With a game running, a mana balance alone does not wake a spirit when the reported tokens
    // are zero.
    controller->applyAgents({{Agent::cursor, 0}}, {}, "2026-12-13");
    EXPECT_TRUE(controller->engine()->state.awakenedSpirits().empty());
}

TEST_F(ControllerFixture, LooksAreStoredRemovedAndSavedWithoutPublishing) {
    makeRun(GameState(HeroClass::mage, 2));
    int changes = 0;
    controller->setOnAppearanceChange([&] { ++changes; });
    // Removing a look that was not stored is no change, so there is neither a callback nor a save.
    controller->setLook({}, HeroClass::mage);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(writes(), 0);
    const GameController::Look look{{"robe", "plum"}};
    controller->setLook(look, HeroClass::mage);
    // Setting the same look again counts as no change: one callback and one write for both calls.
    controller->setLook(look, HeroClass::mage);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(writes(), 1);
    controller->saveNow();
    EXPECT_EQ(saved().appearance, (GameController::Appearance{{"mage", look}}));
    // Discards the write made by saveNow, so the next count covers only the removal.
    writes();
    controller->setLook({}, HeroClass::mage);
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(controller->appearance().empty());
    EXPECT_EQ(writes(), 1);
    // Looks have their own callback and are not announced through the snapshot.
    EXPECT_EQ(told[Field::snapshot], 0);
}

TEST_F(ControllerFixture, RestSpansCreditEachSecondOnceAndSaveWhenRestStarts) {
    makeRun(GameState(HeroClass::mage, 2));
    controller->focusResumed();  // no span: nothing
    EXPECT_EQ(writes(), 0);
    controller->restStarted();
    clock->advance(100);
    // A second start credits the span so far and opens a new one. Rest grows by a quarter unit per
    // second, so 100 seconds give 25, and each of the two starts has saved.
    controller->restStarted();
    EXPECT_DOUBLE_EQ(controller->rest().balance, 25);
    EXPECT_TRUE(controller->restSpanOpen());
    EXPECT_EQ(writes(), 2);
    clock->advance(40.5);
    // Credits the 40.5 seconds but lets the span run on from here. The later 9.5 seconds complete
    // 50, worth 12.5, so the balance goes from 25 to 37.5 with no second counted twice.
    controller->closeRestSpan();
    clock->advance(9.5);
    controller->focusResumed();
    EXPECT_DOUBLE_EQ(controller->rest().balance, 37.5);
    EXPECT_FALSE(controller->restSpanOpen());
    clock->advance(1000);
    controller->focusResumed();
    EXPECT_DOUBLE_EQ(controller->rest().balance, 37.5);

    now = at(baseTime + 400);
    // This credit uses the wall date, not the monotonic clock: 400 seconds since the save give
    // 100. A save dated after the present gives nothing instead of taking rest away.
    controller->accrueSinceSave(at(baseTime));
    EXPECT_DOUBLE_EQ(controller->rest().balance, 137.5);
    controller->accrueSinceSave(at(baseTime + 900));  // in the future: nothing
    EXPECT_DOUBLE_EQ(controller->rest().balance, 137.5);
}

TEST_F(ControllerFixture, FailingSavesKeepTheGameAndTheNextSuccessHoldsTheLatestState) {
    make(start_state::Run{fixtures::saveOf(silentState()), AppMessage::recoveredFromBackup()});
    // A successful save leaves the recovery message in place.
    controller->saveNow();
    EXPECT_EQ(controller->message(), AppMessage::recoveredFromBackup());
    folder.breakWrites();
    // The warning waits for the fifth failure in a row; the first four leave the earlier message
    // standing.
    for (int i = 1; i <= 5; ++i) {
        controller->tick(60);
        EXPECT_EQ(controller->message(), i < 5 ? AppMessage::recoveredFromBackup() : AppMessage::writeFailing()) << i;
    }
    controller->tick(60);
    EXPECT_EQ(controller->message(), AppMessage::writeFailing());
    EXPECT_EQ(controller->engine()->state.totalTicks, 360);
    // The sixth failure sets the same message again, and observers are not told a second time.
    EXPECT_EQ(told[Field::message], 1);
    folder.mendWrites();
    // The first success clears the warning, and the recovery message it replaced does not return.
    // All 7 batches of 60 ticks are in the file, including those whose own saves failed.
    controller->tick(60);
    EXPECT_EQ(controller->message(), std::nullopt);
    EXPECT_EQ(saved().game.totalTicks, 420);
}

TEST_F(ControllerFixture, DebugStageHoldsTheGameAndNothingIsWritten) {
    GameState state(HeroClass::warrior, 9);
    state.run.stage = 3;
    const auto debugController = [&](std::int64_t stage) {
        // Built without make, which would replace the null store with the fixture's. The state is
        // copied each time, so both controllers start from stage 3.
        return std::make_unique<GameController>(
            nullptr, clock, [this] { return now; }, start_state::Run{fixtures::saveOf(state), std::nullopt},
            DebugStage(stage));
    };
    controller = debugController(7);
    EXPECT_EQ(controller->engine()->state.run.stage, 7);
    for (int i = 0; i < 10; ++i) {
        controller->tick(60);
        EXPECT_EQ(controller->engine()->state.run.maxStage, 7);
    }
    // 600 ticks have passed, but ticks do not count towards a save while a debug stage is set.
    EXPECT_EQ(controller->ticksSinceSave(), 0);

    controller = debugController(40);
    EXPECT_TRUE(controller->engine()->state.run.bossFight.has_value());  // held once at construction
    int fightsStarted = 0;
    // Added after construction, so the fight started there is not counted; the fights seen here
    // are later ones.
    controller->addSink([&](const GameEvents& events, const GameState&) {
        for (const auto& e : events) {
            fightsStarted += std::holds_alternative<event::BossFightStarted>(e) ? 1 : 0;
        }
    });
    for (int i = 0; i < 20; ++i) {
        controller->tick(60);
        // A won fight would otherwise open stage 41, so the stage has to be put back after each
        // batch.
        EXPECT_LE(controller->engine()->state.run.maxStage, 40);
    }
    EXPECT_GE(fightsStarted, 2);  // every lost or won fight is started again
    controller->saveNow();
    EXPECT_EQ(writes(), 0);
}

TEST_F(ControllerFixture, SettersTellObserversOnlyOfChanges) {
    makeRun(GameState(HeroClass::mage, 2));
    const std::map<Agent, AgentStatus> statuses{{Agent::codex, AgentStatus::reconnect()}};
    controller->setAgentStatuses(statuses);
    controller->setAgentStatuses(statuses);
    EXPECT_EQ(told[Field::agentStatuses], 1);
    EXPECT_EQ(told[Field::snapshot], 0);  // the snapshot follows at the next publish
    // Any decision that publishes will do: the snapshot built for it picks up the statuses set
    // before.
    controller->forge();
    EXPECT_EQ(controller->snapshot()->agentStatuses, statuses);
    EXPECT_EQ(told[Field::engine], 1);
}

}  // namespace
}  // namespace kestrovan
