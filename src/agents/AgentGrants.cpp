/*
 * Turns a folder the user picks into a stored bookmark, and that bookmark back into an open folder
 * later. Connecting runs the picker, has the agent's reader check the choice and stores the
 * bookmark bytes; starting access reads those bytes back, resolves them and passes the path on
 * with a flag telling whether access was started. The two halves meet only in the user defaults,
 * under the same key. A new agent needs a reader to connect and a place in the supported list to
 * be opened again.
 */
#include "agents/AgentGrants.h"

#include "agents/AgentGrantError.h"
#include "agents/ClaudeCodeReader.h"
#include "agents/CodexReader.h"
#include "platform/UserHome.h"
#include "text/UIText.h"

#include <algorithm>
#include <system_error>

namespace kestrovan {

namespace fs = std::filesystem;

namespace {

// Guards hasGrant and open, so bytes stored for an agent outside the list are ignored.
bool isGrantable(Agent agent) {
    return std::ranges::find(AgentGrants::supportedAgents(), agent) != AgentGrants::supportedAgents().end();
}

}  // namespace

AgentGrants::AgentGrants(std::shared_ptr<UserDefaults> defaults, std::shared_ptr<SecurityScope> scope,
                         FolderPanel panel)
    : defaults_(std::move(defaults)), scope_(std::move(scope)), panel_(std::move(panel)) {}

const std::vector<Agent>& AgentGrants::supportedAgents() {
    // A single static vector keeps the returned reference valid and lets isGrantable compare
    // iterators from two separate calls.
    static const std::vector<Agent> agents{Agent::claudeCode, Agent::codex};
    return agents;
}

std::shared_ptr<const AgentReader> AgentGrants::reader(Agent agent) {
    switch (agent) {
        case Agent::claudeCode:
            return std::make_shared<ClaudeCodeReader>();
        case Agent::codex:
            return std::make_shared<CodexReader>();
        // connect takes the null pointer as its sign that the agent is unsupported.
        default:
            return nullptr;
    }
}

std::optional<std::string> AgentGrants::defaultFolderName(Agent agent) {
    switch (agent) {
        case Agent::claudeCode:
            return ".claude";
        case Agent::codex:
            return ".codex";
        default:
            return std::nullopt;
    }
}

fs::path AgentGrants::realHome() {
    return realHomeDirectory();
}

std::optional<fs::path> AgentGrants::defaultFolder(Agent agent, const fs::path& home) {
    const auto name = defaultFolderName(agent);
    if (!name) {
        return std::nullopt;
    }
    return home / *name;
}

std::string AgentGrants::key(Agent agent) {
    // Stored grants are found by this exact text; changing it would leave existing ones unread.
    return "spirits.grant." + std::string(rawValue(agent));
}

std::string AgentGrants::panelMessage(Agent agent) {
    return UIText::text("ui.grant.panelMessage", {TextArgument::text(defaultFolderName(agent).value_or(""))});
}

std::optional<fs::path> AgentGrants::runPanel(Agent agent, const std::optional<fs::path>& start) const {
    // Calling an empty std::function would throw, so a missing dialog is answered here.
    if (!panel_) {
        return std::nullopt;
    }
    FolderPanelRequest request;
    request.startDirectory = start;
    request.message = panelMessage(agent);
    request.prompt = UIText::text("ui.grant.panelPrompt");
    return panel_(request);
}

// True promises only stored bytes: open may still fail with reconnect.
bool AgentGrants::hasGrant(Agent agent) const {
    return isGrantable(agent) && defaults_->data(key(agent)).has_value();
}

// The flag in the result is true when startAccessing succeeded, so a stop is owed for it.
std::pair<fs::path, bool> AgentGrants::open(Agent agent) {
    const auto bytes = isGrantable(agent) ? defaults_->data(key(agent)) : std::nullopt;
    if (!bytes) {
        throw AgentGrantFailure(AgentGrantError::notConnected);
    }
    ResolvedBookmark resolved;
    try {
        resolved = scope_->resolve(*bytes);
    } catch (const std::exception&) {
        throw AgentGrantFailure(AgentGrantError::reconnect);
    }
    const fs::path url = resolved.url;
    const bool started = scope_->startAccessing(url);
    // A false start is fatal only where the scope requires one; otherwise the folder is used with
    // the flag left false.
    if (scope_->requiresStart() && !started) {
        throw AgentGrantFailure(AgentGrantError::reconnect);
    }
    std::error_code error;
    // With the error_code a missing or unreadable folder gives false instead of throwing, so the
    // stop below is still reached.
    if (fs::is_directory(url, error)) {
        // A stale bookmark is renewed only once the folder is known to exist, and while access to
        // it is still active.
        if (resolved.isStale) {
            try {
                defaults_->setData(key(agent), scope_->bookmarkData(url));
            } catch (const std::exception&) {
                // The old bytes stay and are tried again at the next open.
            }
        }
        return {url, started};
    }
    // No GrantAccess takes over on this path, so a successful start is balanced here.
    if (started) {
        scope_->stopAccessing(url);
    }
    throw AgentGrantFailure(AgentGrantError::reconnect);
}

std::shared_ptr<GrantAccess> AgentGrants::startAccess(Agent agent) {
    auto [url, started] = open(agent);
    return std::make_shared<GrantAccess>(std::move(url), scope_, started);
}

ConnectResult AgentGrants::connect(Agent agent, const FolderPicker& pick) {
    const auto agentReader = reader(agent);
    if (!agentReader) {
        return ConnectResult::unsupported();
    }
    const auto start = defaultFolder(agent, realHome());
    std::optional<fs::path> chosen;
    // A picker that throws is treated like one that returns nothing.
    try {
        chosen = pick(start);
    } catch (const std::exception&) {
        return ConnectResult::cancelled();
    }
    if (!chosen) {
        return ConnectResult::cancelled();
    }
    // Checked before a bookmark is made, so a wrong choice leaves an earlier grant in place.
    if (!agentReader->validate(*chosen)) {
        return ConnectResult::wrongFolder(std::string(agentReader->requiredSubfolder()));
    }
    Bytes bookmark;
    try {
        bookmark = scope_->bookmarkData(*chosen);
    } catch (const std::exception&) {
        return ConnectResult::failed();
    }
    // The only write in connect, placed after every early return.
    defaults_->setData(key(agent), std::move(bookmark));
    return ConnectResult::connected();
}

}  // namespace kestrovan
