#pragma once

// What the program does with its command line before anything starts: stop
// at once on a wrong use of the stage option, run the self-check, or start
// the game.

#include <string>
#include <string_view>
#include <vector>

namespace kestrovan {

struct EntryDecision {
    enum class Mode { stop, selfCheck, application };
    Mode mode = Mode::application;
    // For `stop`: the line for standard error, line feed included.
    std::string refusal;
};

// `arguments` is the whole command line, program path first.
EntryDecision decideEntry(const std::vector<std::string>& arguments);

// The name under which the running game answers later launches: one game for
// each user on each display, so that a game on a second display (or a test's
// private one) neither hands over to nor opens the panel of another.
// `display` is the X display's name, e.g. ":0"; empty when there is none.
std::string instanceName(std::string_view display);

}  // namespace kestrovan
