#pragma once

// The one object through which the program touches the running game. It
// owns the engine, the banked rest and the agents' mana; advances the game
// one tick per focused second, spending rest and mana on the way; hands each
// batch of events to the registered sinks; publishes a Snapshot after every
// change; and saves through the Store every 60 ticks, after notable events
// and at its other save points. Main thread only.
//
// Observers are told per field: the snapshot, the message and the values
// written through setters only when they change; the in-place updates of
// rest, mana, run end dates and looks every time; the engine at every write.

#include "agents/AgentStatus.h"
#include "core/Engine.h"
#include "core/IsoDate.h"
#include "core/ManaLedger.h"
#include "core/Preferences.h"
#include "core/RestLedger.h"
#include "game/AppMessage.h"
#include "game/DebugStage.h"
#include "game/MonotonicClock.h"
#include "game/SinkID.h"
#include "game/Snapshot.h"
#include "game/StartState.h"
#include "game/Store.h"
#include "platform/ObserverList.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace kestrovan {

// Where the game controller draws its randomness: the seeds of new games and
// the keys of sinks.
struct GameRandomness {
    // 32 bits from the system's random source.
    static std::uint32_t systemSeed();

    std::function<std::uint32_t()> seed = systemSeed;
    std::function<SinkID()> sinkID = SinkID::random;
};

class GameController {
public:
    static constexpr std::int64_t ticksPerSave = 60;

    using Look = std::map<std::string, std::string>;
    using Appearance = std::map<std::string, Look>;
    using Sink = std::function<void(const GameEvents&, const GameState&)>;

    enum class Field : std::uint8_t { engine, rest, mana, agentStatuses, runEndDates, appearance, snapshot, message };

    // Without a store the game is never written (the debug stage).
    GameController(std::shared_ptr<Store> store, std::shared_ptr<const MonotonicClock> clock, std::function<Date()> now,
                   StartState start, std::optional<DebugStage> debugStage = std::nullopt,
                   GameRandomness randomness = {});
    GameController(const GameController&) = delete;
    GameController& operator=(const GameController&) = delete;

    // Banks rest for the time between the save's write and now.
    void accrueSinceSave(Date savedAt);
    // Advances the game by `count` ticks (the game clock's batches).
    void tick(std::int64_t count);

    SinkID addSink(Sink sink);
    void removeSink(const SinkID& id);

    // The player's decisions; each does nothing without a game.
    void choose(std::int64_t optionIndex);
    void equip(std::int64_t itemID);
    void forge();
    void fightBoss();
    void rebirth(HeroClass heroClass);
    void buyRune(RuneID rune);
    void setPreferences(const Preferences& preferences);

    // A fresh game (refused while blocked); spirits of agents with tokens or
    // mana awaken at once.
    void startNewGame(HeroClass heroClass);
    // A hero class's look; an empty look removes it.
    void setLook(const Look& look, HeroClass heroClass);
    // Today's output-token totals per agent.
    void applyAgents(const std::map<Agent, std::int64_t>& totals, const std::map<Agent, Date>& lastTokensAt,
                     const std::string& day);

    // The rest span: opened (or credited and re-anchored) when rest starts,
    // credited and closed when focus resumes.
    void restStarted();
    void focusResumed();
    void closeRestSpan();

    // Writes the game through the store, if there is one.
    void saveNow();
    // The save of a process that is ending without its views: credits the
    // open rest span and writes the game, telling no observer or sink, which
    // may be gone already. Nothing published afterwards shows that credit.
    void saveUntold();

    const std::optional<Engine>& engine() const { return engine_; }
    const RestLedger& rest() const { return rest_; }
    const ManaLedger& mana() const { return mana_; }
    const std::map<Agent, AgentStatus>& agentStatuses() const { return agentStatuses_; }
    const std::map<std::int64_t, Date>& runEndDates() const { return runEndDates_; }
    const Appearance& appearance() const { return appearance_; }
    const std::optional<Snapshot>& snapshot() const { return snapshot_; }
    const std::optional<AppMessage>& message() const { return message_; }
    bool isBlocked() const { return blocked_; }
    std::int64_t ticksSinceSave() const { return ticksSinceSave_; }
    bool restSpanOpen() const { return restStart_.has_value(); }

    void setAgentStatuses(std::map<Agent, AgentStatus> statuses);
    void setOnAppearanceChange(std::function<void()> callback) { onAppearanceChange_ = std::move(callback); }

    ObserverList::Token observe(Field field, std::function<void()> observer);
    void removeObserver(Field field, ObserverList::Token token);

private:
    void handle(const GameEvents& events, bool save);
    void publish();
    // Credits the open rest span up to now and keeps it open from now on;
    // whether one was open.
    bool creditRestSpan();
    // Forgets the end dates of runs the history no longer holds; how many.
    std::size_t dropStaleRunEndDates();
    template <class Action>
    void act(Action action, bool save);
    void setMessage(std::optional<AppMessage> message);
    void notify(Field field) const { observers_[static_cast<std::size_t>(field)].notify(); }
    static GameEvents awaken(const std::vector<Agent>& agents, Engine& engine);

    std::optional<Engine> engine_;
    RestLedger rest_;
    ManaLedger mana_;
    std::map<Agent, AgentStatus> agentStatuses_;
    std::map<std::int64_t, Date> runEndDates_;
    Appearance appearance_;
    std::optional<Snapshot> snapshot_;
    std::optional<AppMessage> message_;
    std::shared_ptr<Store> store_;
    std::optional<DebugStage> debugStage_;
    std::shared_ptr<const MonotonicClock> clock_;
    std::function<Date()> now_;
    std::map<SinkID, Sink> sinks_;
    std::int64_t ticksSinceSave_ = 0;
    std::optional<MonotonicInstant> restStart_;
    bool blocked_ = false;
    std::function<void()> onAppearanceChange_ = [] {};
    GameRandomness randomness_;
    std::array<ObserverList, 8> observers_;
};

}  // namespace kestrovan
