/*
 * Picks the program's start mode from its command line and builds the per-display name of the
 * running instance.
 */
#include "app/ProgramEntry.h"

#include "game/DebugStage.h"

#include <algorithm>

namespace kestrovan {

EntryDecision decideEntry(const std::vector<std::string>& arguments) {
    // A refused stage option stops the program before the self-check too.
    if (auto line = DebugStage::refusal(DebugStage::flag(arguments))) {
        return {EntryDecision::Mode::stop, std::move(*line)};
    }
    if (std::ranges::find(arguments, "--self-check") != arguments.end()) {
        return {EntryDecision::Mode::selfCheck, {}};
    }
    return {EntryDecision::Mode::application, {}};
}

std::string instanceName(std::string_view display) {
    std::string name = "kestrovan";
    if (!display.empty()) {
        name += "-display";
        // Whatever is not an ASCII letter, a digit or a dot becomes an underscore, so `:0.1` gives
        // `kestrovan-display_0.1`; an empty display gives the bare `kestrovan`.
        for (const char c : display) {
            const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.';
            name += plain ? c : '_';
        }
    }
    return name;
}

}  // namespace kestrovan
