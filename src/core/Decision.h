#pragma once

#include "base/JsonFwd.h"
#include "core/Choice.h"

#include <cstdint>
#include <vector>

namespace kestrovan {

/// One answered level-up offer.
struct Decision {
    /// The options shown.
    std::vector<Choice> offered;
    /// Index of the option taken.
    std::int64_t picked = 0;
    /// The hero's level when it was taken.
    std::int64_t heroLevel = 0;
    /// The run's tick count at that moment.
    std::int64_t runTick = 0;
    /// Taken by the automatic pick rather than by the player.
    bool automatic = false;

    bool operator==(const Decision&) const = default;
};

/// JSON object with "offered" (choice strings), "picked", "heroLevel", "runTick" and
/// "automatic", all required.
Json toJson(const Decision& decision);
Decision readDecision(const Json& json);

/// A list of choices as an array of their stored strings.
Json toJson(const std::vector<Choice>& choices);
std::vector<Choice> readChoices(const Json& json);

}  // namespace kestrovan
