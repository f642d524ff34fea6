#pragma once

// What the program does with its command line before anything starts: stop
// at once on a wrong use of the stage option, run the self-check, or start
// the game.

#include <string>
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

}  // namespace kestrovan
