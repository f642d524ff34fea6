/*
 * Runs each change to the game through one path: copy the engine, change the copy, store it back,
 * tell the engine's observers, then handle the events. Handling stamps the dates of ended runs,
 * publishes the snapshot, feeds the sinks and saves last, so that a save holds all that came
 * before it. Rest and mana are kept beside the engine and are spent by ticks. Rest is credited
 * from wall-clock time after a load and from the monotonic clock within a process.
 */
#include "game/GameController.h"

#include <random>
#include <set>
#include <utility>

namespace kestrovan {

std::uint32_t GameRandomness::systemSeed() {
    std::random_device device;
    return static_cast<std::uint32_t>(device());
}

GameController::GameController(std::shared_ptr<Store> store, std::shared_ptr<const MonotonicClock> clock,
                               std::function<Date()> now, StartState start, std::optional<DebugStage> debugStage,
                               GameRandomness randomness)
    : store_(std::move(store)),
      debugStage_(debugStage),
      clock_(std::move(clock)),
      now_(std::move(now)),
      randomness_(std::move(randomness)) {
    if (auto* run = std::get_if<start_state::Run>(&start)) {
        Engine engine(std::move(run->file.game), Rules::standard());
        // The loaded game is moved to the pinned stage before the first snapshot goes out.
        if (debugStage_) {
            debugStage_->hold(engine);  // its events belong to no batch
        }
        engine_ = std::move(engine);
        rest_ = run->file.rest;
        mana_ = std::move(run->file.mana);
        runEndDates_ = std::move(run->file.runEndDates);
        appearance_ = std::move(run->file.appearance);
        message_ = std::move(run->message);
    } else if (auto* choose = std::get_if<start_state::ChooseClass>(&start)) {
        message_ = std::move(choose->message);
    } else {
        message_ = std::get<start_state::Blocked>(start).message;
        // From here on startNewGame does nothing, so no engine is created that could be saved.
        blocked_ = true;
    }
    publish();
}

void GameController::accrueSinceSave(Date savedAt) {
    // Dates are compared here because a monotonic reading does not carry over a restart of the
    // machine.
    const double away = std::chrono::duration<double>(now_() - savedAt).count();
    rest_.accrue(away, Rules::standard());
    notify(Field::rest);
    publish();
}

void GameController::tick(std::int64_t count) {
    if (!engine_ || count < 1) {
        return;
    }
    const Rules& rules = Rules::standard();
    Engine engine = *engine_;
    GameEvents events;
    bool saveDue = false;
    bool spent = false;
    std::vector<SpiritID> spirits;
    for (std::int64_t i = 0; i < count; ++i) {
        bool bonus = false;
        spirits.clear();
        // A silent tick costs nothing: rest and mana are used up only in seconds where the engine
        // has something to do.
        if (!engine.nextTickIsSilent()) {
            spent = true;
            bonus = rest_.consumeSecond();
            for (const Agent agent : mana_.consumeSecond(rules)) {
                spirits.push_back(spirit(agent));
            }
        }
        GameEvents second = engine.tick(bonus, spirits);
        events.insert(events.end(), std::make_move_iterator(second.begin()), std::make_move_iterator(second.end()));
        // Holding after each tick, not after the batch, keeps a long catch-up from playing on
        // beyond the pinned stage.
        if (debugStage_) {
            GameEvents held = debugStage_->hold(engine);
            events.insert(events.end(), std::make_move_iterator(held.begin()), std::make_move_iterator(held.end()));
        }
        ++ticksSinceSave_;
        // The save itself waits until the batch is done. With 50 ticks counted and a batch of 20,
        // the tenth tick sets the flag and restarts the count, which ends at 10.
        if (ticksSinceSave_ >= ticksPerSave) {
            ticksSinceSave_ = 0;
            saveDue = true;
        }
    }
    if (spent) {
        notify(Field::rest);
        notify(Field::mana);
    }
    engine_ = std::move(engine);
    notify(Field::engine);
    handle(events, saveDue);
}

SinkID GameController::addSink(Sink sink) {
    SinkID id = randomness_.sinkID();
    // Keys are redrawn until one is free, since emplace would drop a sink whose key is taken. The
    // source must therefore yield an unused key sooner or later.
    while (sinks_.contains(id)) {
        id = randomness_.sinkID();
    }
    sinks_.emplace(id, std::move(sink));
    return id;
}

void GameController::removeSink(const SinkID& id) {
    sinks_.erase(id);
}

// Runs the action on a copy and stores the result even when it produced no events. With save
// false, the events alone decide in handle whether the game is written.
template <class Action>
void GameController::act(Action action, bool save) {
    if (!engine_) {
        return;
    }
    Engine engine = *engine_;
    const GameEvents events = action(engine);
    engine_ = std::move(engine);
    notify(Field::engine);
    handle(events, save);
}

void GameController::choose(std::int64_t optionIndex) {
    act([optionIndex](Engine& e) { return e.chooseUpgrade(optionIndex); }, false);
}

void GameController::equip(std::int64_t itemID) {
    act([itemID](Engine& e) { return e.equip(itemID); }, false);
}

void GameController::forge() {
    act([](Engine& e) { return e.forge(); }, false);
}

void GameController::fightBoss() {
    act([](Engine& e) { return e.fightBoss(); }, false);
}

void GameController::rebirth(HeroClass heroClass) {
    act([heroClass](Engine& e) { return e.rebirth(heroClass); }, false);
}

void GameController::buyRune(RuneID rune) {
    act([rune](Engine& e) { return e.buyRune(rune); }, false);
}

void GameController::setPreferences(const Preferences& preferences) {
    // Saved unconditionally, so the change reaches the store whatever events it yields. Capturing
    // by reference is fine because act runs the action before it returns.
    act([&preferences](Engine& e) { return e.setPreferences(preferences); }, true);
}

// Changes the given engine in place and joins the events in the order of the agents.
GameEvents GameController::awaken(const std::vector<Agent>& agents, Engine& engine) {
    GameEvents events;
    for (const Agent agent : agents) {
        GameEvents woken = engine.awaken(spirit(agent));
        events.insert(events.end(), woken.begin(), woken.end());
    }
    return events;
}

void GameController::startNewGame(HeroClass heroClass) {
    if (blocked_) {
        return;
    }
    Engine engine = Engine::newGame(heroClass, randomness_.seed(), Rules::standard());
    std::vector<Agent> agents;
    // Mana outlives the old game, so either output today or a balance left over is enough to wake
    // an agent's spirit in the new one.
    for (const Agent agent : allCases<Agent>()) {
        const auto output = mana_.outputToday.find(agent);
        const auto balance = mana_.balance.find(agent);
        if ((output != mana_.outputToday.end() && output->second > 0) ||
            (balance != mana_.balance.end() && balance->second > 0)) {
            agents.push_back(agent);
        }
    }
    const GameEvents events = awaken(agents, engine);
    engine_ = std::move(engine);
    notify(Field::engine);
    // The save below covers everything so far, so the count to the next periodic save starts
    // afresh.
    ticksSinceSave_ = 0;
    handle(events, true);
}

void GameController::setLook(const Look& look, HeroClass heroClass) {
    const std::string key(rawValue(heroClass));
    const auto stored = appearance_.find(key);
    const bool hasStored = stored != appearance_.end();
    // Nothing to do when an empty look meets no stored one, or when the same look is stored
    // already.
    if (look.empty() ? !hasStored : (hasStored && stored->second == look)) {
        return;
    }
    if (look.empty()) {
        // The iterator is valid here: an empty look with nothing stored has already returned.
        appearance_.erase(stored);
    } else {
        appearance_[key] = look;
    }
    notify(Field::appearance);
    // Called through a copy, so the callback may replace onAppearanceChange_ while it runs.
    const auto callback = onAppearanceChange_;
    callback();
    // Without a game this writes nothing; the look stays in memory until a game exists and is
    // saved.
    saveNow();
}

void GameController::applyAgents(const std::map<Agent, std::int64_t>& totals, const std::map<Agent, Date>& lastTokensAt,
                                 const std::string& day) {
    // Kept to tell afterwards whether the update changed anything.
    const ManaLedger before = mana_;
    mana_.update(totals, lastTokensAt, day, Rules::standard());
    notify(Field::mana);
    GameEvents events;
    if (engine_) {
        std::vector<Agent> agents;
        for (const auto& [agent, total] : totals) {  // map order is the order of Agent's cases
            if (total > 0) {
                agents.push_back(agent);
            }
        }
        Engine engine = *engine_;
        events = awaken(agents, engine);
        engine_ = std::move(engine);
        notify(Field::engine);
    }
    // A report that changes no mana and wakes no spirit forces no save.
    handle(events, mana_ != before || !events.empty());
}

void GameController::restStarted() {
    // A second start credits the time so far and keeps the span going, so the save below includes
    // it.
    if (restStart_) {
        closeRestSpan();
    } else {
        restStart_ = clock_->now();
    }
    saveNow();
}

void GameController::focusResumed() {
    if (!restStart_) {
        return;
    }
    closeRestSpan();
    // closeRestSpan only moves the start to now, so the span has to be ended here.
    restStart_.reset();
}

void GameController::closeRestSpan() {
    if (creditRestSpan()) {
        notify(Field::rest);
        publish();
    }
}

bool GameController::creditRestSpan() {
    if (!restStart_) {
        return false;
    }
    const MonotonicInstant now = clock_->now();
    const auto span = now - *restStart_;
    // Moving the start along keeps seconds from being credited twice: a span opened at 100 and
    // credited at 130 and 150 yields 30, then 20.
    restStart_ = now;
    rest_.accrue(seconds(span), Rules::standard());
    return true;
}

// Needs a game, as it reads the engine's history; both callers check for one first.
std::size_t GameController::dropStaleRunEndDates() {
    std::set<std::int64_t> kept;
    for (const RunRecord& record : engine_->state.history) {
        kept.insert(record.number);
    }
    return std::erase_if(runEndDates_, [&kept](const auto& entry) { return !kept.contains(entry.first); });
}

void GameController::saveNow() {
    if (!engine_) {
        return;
    }
    // Done before the store is checked, so the dates are trimmed even in a game that is never
    // written.
    if (dropStaleRunEndDates() > 0) {
        notify(Field::runEndDates);
    }
    if (!store_) {
        return;
    }
    store_->save(SaveFile(now_(), engine_->state, rest_, runEndDates_, appearance_, mana_));
    if (store_->message()) {
        // A successful save clears only the write-failure message; any other message stays on
        // display.
        setMessage(store_->message());
    } else if (message_ == AppMessage::writeFailing()) {
        setMessage(std::nullopt);
    }
}

void GameController::saveUntold() {
    // Credits directly instead of through closeRestSpan, which would notify observers and publish.
    creditRestSpan();
    if (!engine_ || !store_) {
        return;
    }
    dropStaleRunEndDates();
    store_->save(SaveFile(now_(), engine_->state, rest_, runEndDates_, appearance_, mana_));
}

void GameController::handle(const GameEvents& events, bool save) {
    for (const GameEvent& event : events) {
        if (const auto* ended = std::get_if<event::RunEnded>(&event)) {
            // Stamped before publishing and saving, so the save triggered by the same batch
            // contains the date.
            runEndDates_[ended->number] = now_();
            notify(Field::runEndDates);
        }
    }
    publish();
    if (!events.empty() && engine_) {
        const auto sinks = sinks_;  // a sink may add or remove sinks
        const GameState& state = engine_->state;
        for (const auto& [id, sink] : sinks) {
            sink(events, state);
        }
    }
    if (save || (store_ && Store::shouldSave(events))) {
        saveNow();
    }
}

void GameController::publish() {
    std::optional<Snapshot> next;
    if (engine_) {
        // Built in full each time and then compared, so callers may publish freely without waking
        // observers for nothing.
        next.emplace(*engine_, rest_.balance, mana_, agentStatuses_);
    }
    if (next == snapshot_) {
        return;
    }
    snapshot_ = std::move(next);
    notify(Field::snapshot);
}

void GameController::setMessage(std::optional<AppMessage> message) {
    if (message == message_) {
        return;
    }
    message_ = std::move(message);
    notify(Field::message);
}

void GameController::setAgentStatuses(std::map<Agent, AgentStatus> statuses) {
    if (statuses == agentStatuses_) {
        return;
    }
    agentStatuses_ = std::move(statuses);
    notify(Field::agentStatuses);
}

ObserverList::Token GameController::observe(Field field, std::function<void()> observer) {
    // The field's value is the index, so observers_ needs one list per enumerator; a new field
    // means a larger array.
    return observers_[static_cast<std::size_t>(field)].add(std::move(observer));
}

void GameController::removeObserver(Field field, ObserverList::Token token) {
    // Each field has its own list, so a token must come back with the field it was issued for.
    observers_[static_cast<std::size_t>(field)].remove(token);
}

}  // namespace kestrovan
