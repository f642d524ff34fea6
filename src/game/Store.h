#pragma once

// Between the game controller and the save folder: turns what loading found
// into a start state, refuses to write over a save that is too new, counts
// failed writes (the fifth in a row raises `writeFailing` until a write
// succeeds) and names the events worth saving at once. Main thread only.

#include "core/Engine.h"
#include "core/SaveStore.h"
#include "game/AppMessage.h"
#include "game/StartState.h"

#include <cstdint>
#include <optional>

namespace kestrovan {

class Store {
public:
    static constexpr std::int64_t failuresBeforeWarning = 5;

    explicit Store(SaveStore saveStore);
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // `now` stamps the files set aside. A save that is too new blocks the store for good.
    StartState load(Date now);
    // Writes `file` unless blocked; the outcome shows in `message`.
    void save(const SaveFile& file);
    // True when one of the events calls for an immediate save.
    static bool shouldSave(const GameEvents& events);

    const std::optional<AppMessage>& message() const { return message_; }
    bool blocked() const { return blocked_; }
    std::int64_t failures() const { return failures_; }

private:
    SaveStore saveStore_;
    std::optional<AppMessage> message_;
    bool blocked_ = false;
    std::int64_t failures_ = 0;
};

}  // namespace kestrovan
