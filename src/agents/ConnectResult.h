#pragma once

// How an attempt to grant an agent's folder ended.

#include <string>
#include <variant>

namespace kestrovan {

namespace connect_result {
// The chosen folder was accepted and its bookmark stored.
struct Connected {
    bool operator==(const Connected&) const = default;
};
// The user closed the dialog without choosing.
struct Cancelled {
    bool operator==(const Cancelled&) const = default;
};
// The agent has no reader.
struct Unsupported {
    bool operator==(const Unsupported&) const = default;
};
// No bookmark could be made for the chosen folder.
struct Failed {
    bool operator==(const Failed&) const = default;
};
// The chosen folder lacks the reader's required subfolder, named here.
struct WrongFolder {
    std::string expected;
    bool operator==(const WrongFolder&) const = default;
};
}  // namespace connect_result

struct ConnectResult : std::variant<connect_result::Connected, connect_result::Cancelled, connect_result::Unsupported,
                                    connect_result::Failed, connect_result::WrongFolder> {
    using variant::variant;

    static ConnectResult connected() { return connect_result::Connected{}; }
    static ConnectResult cancelled() { return connect_result::Cancelled{}; }
    static ConnectResult unsupported() { return connect_result::Unsupported{}; }
    static ConnectResult failed() { return connect_result::Failed{}; }
    static ConnectResult wrongFolder(std::string expected) { return connect_result::WrongFolder{std::move(expected)}; }

    bool isConnected() const { return std::holds_alternative<connect_result::Connected>(*this); }
};

}  // namespace kestrovan
