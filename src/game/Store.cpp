/*
 * Stands between the game and its SaveStore: load turns each outcome of reading into a start
 * state, and save swallows write errors and counts them. Once load has found a save that is too
 * new, blocked_ makes save return before it writes, so load has to run before the first save.
 * shouldSave uses no store, only the events.
 */
#include "game/Store.h"

#include <algorithm>
#include <utility>

namespace kestrovan {

namespace {

// The template takes the event types that have no overload of their own and answers false. A new
// event type therefore compiles without a change here, but calls for no save until it gets an
// overload.
struct CallsForSave {
    bool operator()(const event::LevelUp&) const { return true; }
    bool operator()(const event::ItemDropped& dropped) const { return dropped.item.rarity != Rarity::common; }
    bool operator()(const event::ItemEquipped&) const { return true; }
    bool operator()(const event::UpgradeChosen&) const { return true; }
    bool operator()(const event::Evolved&) const { return true; }
    bool operator()(const event::BossFightStarted&) const { return true; }
    bool operator()(const event::BossDefeated&) const { return true; }
    bool operator()(const event::Rebirthed&) const { return true; }
    bool operator()(const event::RuneBought&) const { return true; }
    bool operator()(const event::BossEscaped&) const { return true; }
    bool operator()(const event::BossFightLost&) const { return true; }
    template <class Other>
    bool operator()(const Other&) const {
        return false;
    }
};

}  // namespace

Store::Store(SaveStore saveStore) : saveStore_(std::move(saveStore)) {}

StartState Store::load(Date now) {
    const LoadResult result = saveStore_.load(now);
    if (const auto* loaded = std::get_if<load::Loaded>(&result)) {
        return start_state::Run{loaded->file, std::nullopt};
    }
    if (const auto* recovered = std::get_if<load::RecoveredFromBackup>(&result)) {
        return start_state::Run{recovered->file, AppMessage::recoveredFromBackup()};
    }
    if (const auto* fresh = std::get_if<load::StartedFresh>(&result)) {
        return start_state::ChooseClass{AppMessage::startedFresh(fresh->keptAs)};
    }
    if (const auto* tooNew = std::get_if<load::TooNew>(&result)) {
        blocked_ = true;
        return start_state::Blocked{AppMessage::tooNew(tooNew->version)};
    }
    return start_state::ChooseClass{std::nullopt};
}

void Store::save(const SaveFile& file) {
    if (blocked_) {
        return;
    }
    try {
        saveStore_.write(file);
    } catch (...) {  // the reason does not matter here: the count and the notice do
        // Four failures leave message_ as it is and the fifth sets it; one success starts the
        // count again at 0.
        ++failures_;
        if (failures_ >= failuresBeforeWarning) {
            message_ = AppMessage::writeFailing();
        }
        return;
    }
    failures_ = 0;
    if (message_ == AppMessage::writeFailing()) {
        message_.reset();
    }
}

bool Store::shouldSave(const GameEvents& events) {
    return std::any_of(events.begin(), events.end(), [](const GameEvent& e) {
        // The cast hands std::visit the variant base of the event.
        return std::visit(CallsForSave{}, static_cast<const GameEvent::variant&>(e));
    });
}

}  // namespace kestrovan
