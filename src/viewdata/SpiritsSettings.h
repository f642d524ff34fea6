#pragma once

// The Spirits tab's view data: one row per agent that has a transcript
// reader, with its status line, tone, button and notice; the notice a
// connection attempt leaves behind; and the tab's fixed texts.

#include "agents/AgentStatus.h"
#include "agents/ConnectResult.h"
#include "core/Identifiers.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kestrovan {

namespace spirit_notice {
// The chosen folder lacks the subfolder the agent's reader needs, named here.
struct WrongFolder {
    std::string expected;
    friend bool operator==(const WrongFolder&, const WrongFolder&) = default;
};
// The folder passed, but no lasting permission could be made for it.
struct Failed {
    friend bool operator==(const Failed&, const Failed&) = default;
};
}  // namespace spirit_notice

struct SpiritNotice : std::variant<spirit_notice::WrongFolder, spirit_notice::Failed> {
    using variant::variant;
    static SpiritNotice wrongFolder(std::string expected) { return spirit_notice::WrongFolder{std::move(expected)}; }
    static SpiritNotice failed() { return spirit_notice::Failed{}; }
};

enum class SpiritTone { plain, good, warning };
enum class SpiritButton { connect, disconnect };

struct SpiritRow {
    Agent agent = Agent::claudeCode;
    std::string agentName;
    std::string spiritName;
    std::string status;
    SpiritTone tone = SpiritTone::plain;
    SpiritButton button = SpiritButton::connect;
    std::optional<std::string> notice;
    friend bool operator==(const SpiritRow&, const SpiritRow&) = default;
};

namespace SpiritsSettings {

using Time = std::chrono::system_clock::time_point;

// Claude Code then Codex, whatever else the maps hold.
std::vector<SpiritRow> rows(const std::map<Agent, AgentStatus>& statuses, const std::map<Agent, SpiritNotice>& notices,
                            Time now);
SpiritRow row(Agent agent, const std::optional<AgentStatus>& status, const std::optional<SpiritNotice>& notice,
              Time now);

// How long ago the agent's last tokens came: just now under a minute (and
// for a time still to come), then whole minutes, then whole hours.
std::string connectedText(const std::optional<Time>& lastTokensAt, Time now);

std::string noticeText(const SpiritNotice& notice, Agent agent);

// The notice after an attempt: cleared by a connection (or an agent without
// a reader), kept by a cancelled picker, replaced by a failure.
std::optional<SpiritNotice> notice(const ConnectResult& result, const std::optional<SpiritNotice>& previous);

std::string buttonTitle(SpiritButton button);
std::string howManaText();
std::string privacyText();
std::string readsLinkTitle();
// The maker's page on what the program reads from the agents' folders.
const std::string& readsURL();

}  // namespace SpiritsSettings

}  // namespace kestrovan
