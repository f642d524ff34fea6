#pragma once

// The user's read-only grants of agent folders. A grant is made once, when
// the user chooses the agent's folder (`connect`); its bookmark is kept in the
// user defaults under "spirits.grant.<agent>", and `startAccess` reopens the
// folder from it later.

#include "agents/AgentReader.h"
#include "agents/ConnectResult.h"
#include "agents/GrantAccess.h"
#include "agents/SecurityScope.h"
#include "core/Identifiers.h"
#include "platform/FolderPanel.h"
#include "platform/UserDefaults.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kestrovan {

class AgentGrants {
public:
    // Given the suggested start folder (or nothing), returns the folder the
    // user chose, or nothing.
    using FolderPicker =
        std::function<std::optional<std::filesystem::path>(const std::optional<std::filesystem::path>&)>;

    // `panel` is the folder dialog that `runPanel` shows; without one the
    // dialog counts as cancelled.
    AgentGrants(std::shared_ptr<UserDefaults> defaults, std::shared_ptr<SecurityScope> scope, FolderPanel panel = {});

    // The agents that can be granted, in the order they are served.
    static const std::vector<Agent>& supportedAgents();
    // A new reader for the agent, or nothing for an agent without one.
    static std::shared_ptr<const AgentReader> reader(Agent agent);
    // ".claude" or ".codex"; nothing for other agents.
    static std::optional<std::string> defaultFolderName(Agent agent);
    // The user's real home folder (from the user database, not $HOME).
    static std::filesystem::path realHome();
    static std::optional<std::filesystem::path> defaultFolder(Agent agent, const std::filesystem::path& home);
    // "spirits.grant." followed by the agent's raw value.
    static std::string key(Agent agent);
    // The dialog's message for the agent, in the current locale.
    static std::string panelMessage(Agent agent);

    // Shows the folder dialog for the agent, starting in `start`. Main thread.
    std::optional<std::filesystem::path> runPanel(Agent agent, const std::optional<std::filesystem::path>& start) const;

    // Whether a bookmark is stored for a grantable agent; nothing is resolved.
    bool hasGrant(Agent agent) const;

    // Opens the agent's folder. Throws AgentGrantFailure.
    std::shared_ptr<GrantAccess> startAccess(Agent agent);

    // Lets the user choose the agent's folder with `pick`, checks it and
    // stores its bookmark. Never throws; on every result but `connected` the
    // stored grant is unchanged. Main thread.
    ConnectResult connect(Agent agent, const FolderPicker& pick);

    UserDefaults& defaults() const { return *defaults_; }

private:
    std::pair<std::filesystem::path, bool> open(Agent agent);

    std::shared_ptr<UserDefaults> defaults_;
    std::shared_ptr<SecurityScope> scope_;
    FolderPanel panel_;
};

}  // namespace kestrovan
