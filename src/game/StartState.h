#pragma once

// How a launch begins: run the game from a save, have the player choose a
// class first, or stay blocked by a save that is too new for this program.

#include "core/SaveFile.h"
#include "game/AppMessage.h"

#include <optional>
#include <variant>

namespace kestrovan {

namespace start_state {
struct Run {
    SaveFile file;
    std::optional<AppMessage> message;
    bool operator==(const Run&) const = default;
};
struct ChooseClass {
    std::optional<AppMessage> message;
    bool operator==(const ChooseClass&) const = default;
};
struct Blocked {
    AppMessage message;
    bool operator==(const Blocked&) const = default;
};
}  // namespace start_state

struct StartState : std::variant<start_state::Run, start_state::ChooseClass, start_state::Blocked> {
    using variant::variant;
};

}  // namespace kestrovan
