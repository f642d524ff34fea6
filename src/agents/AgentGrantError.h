#pragma once

#include <exception>

namespace kestrovan {

// Why an agent's folder could not be opened.
enum class AgentGrantError {
    notConnected,  // no grant: an agent without a reader, or no bookmark stored
    reconnect,     // a grant is stored but no longer opens the folder
};

// Thrown when opening a grant fails; carries the error.
class AgentGrantFailure : public std::exception {
public:
    explicit AgentGrantFailure(AgentGrantError error) : error_(error) {}
    AgentGrantError error() const noexcept { return error_; }
    const char* what() const noexcept override {
        return error_ == AgentGrantError::notConnected ? "the agent has no grant"
                                                       : "the agent's grant no longer opens its folder";
    }

private:
    AgentGrantError error_;
};

}  // namespace kestrovan
