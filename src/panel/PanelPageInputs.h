#pragma once

// The Spirits tab's agent rows and the sky block's status, worked out by the
// settings pages' rules and handed over in plain values, so that the panel's
// own notice and status types never meet theirs in one file.

#include "agents/AgentStatus.h"
#include "core/Identifiers.h"
#include "sky/SkyLocation.h"

#include <QtCore/QVariantList>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace kestrovan::PanelPageInputs {

// A connection notice: the folder the agent's files were expected in, or
// none for a failure without one.
using Notice = std::optional<std::string>;

// One map per row, in the rows' order: agent, agentName, spiritName, status,
// tone (0 plain, 1 good, 2 warning), connects, notice (empty for none).
QVariantList spiritRows(const std::map<Agent, AgentStatus>& statuses, const std::map<Agent, Notice>& notices,
                        std::chrono::system_clock::time_point now);

// The sky block's text and button (0 update, 1 use location, 2 open
// settings) for a source at `now`, times in the short style of the day.
std::pair<std::string, int> skyStatus(const SkyLocation::Source& source, std::chrono::system_clock::time_point now);

}  // namespace kestrovan::PanelPageInputs
