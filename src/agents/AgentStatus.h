#pragma once

// The connection status of one agent, as the spirits page shows it.

#include <chrono>
#include <optional>
#include <variant>

namespace kestrovan {

namespace agent_status {
// The grant opens and the last pass recognised the folder; the time of the
// agent's latest counted tokens, when there is one.
struct Connected {
    std::optional<std::chrono::system_clock::time_point> lastTokensAt;
    bool operator==(const Connected&) const = default;
};
// No usable grant.
struct NotConnected {
    bool operator==(const NotConnected&) const = default;
};
// A grant is stored but no longer opens the folder, or the reader failed on it.
struct Reconnect {
    bool operator==(const Reconnect&) const = default;
};
// The folder was found but nothing in today's files was recognised.
struct Unrecognized {
    bool operator==(const Unrecognized&) const = default;
};
}  // namespace agent_status

struct AgentStatus : std::variant<agent_status::Connected, agent_status::NotConnected, agent_status::Reconnect,
                                  agent_status::Unrecognized> {
    using variant::variant;

    static AgentStatus connected(std::optional<std::chrono::system_clock::time_point> lastTokensAt = std::nullopt) {
        return agent_status::Connected{lastTokensAt};
    }
    static AgentStatus notConnected() { return agent_status::NotConnected{}; }
    static AgentStatus reconnect() { return agent_status::Reconnect{}; }
    static AgentStatus unrecognized() { return agent_status::Unrecognized{}; }
};

}  // namespace kestrovan
