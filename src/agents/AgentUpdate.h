#pragma once

// What the watcher hands to the main thread after a pass: today's
// output-token totals of the agents read successfully, the time of each
// one's latest tokens, the day, and every served agent's status.

#include "agents/AgentStatus.h"
#include "core/Identifiers.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <string>

namespace kestrovan {

struct AgentUpdate {
    std::map<Agent, std::int64_t> totals;
    std::map<Agent, std::chrono::system_clock::time_point> lastTokensAt;
    std::string day;  // "YYYY-MM-DD"
    std::map<Agent, AgentStatus> statuses;

    bool operator==(const AgentUpdate&) const = default;
};

}  // namespace kestrovan
