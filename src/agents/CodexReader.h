#pragma once

// Codex keeps its transcripts as "rollout-*.jsonl" files below "sessions"
// and "archived_sessions". Two kinds of line report output tokens: a token
// usage record, and an event message whose payload is a token count with the
// last turn's usage and the total so far. Reading is tolerant: a value of the
// wrong JSON type counts as absent without spoiling the rest of the line.

#include "agents/AgentReader.h"

namespace kestrovan {

class CodexReader final : public AgentReader {
public:
    Agent agent() const override { return Agent::codex; }
    std::string_view requiredSubfolder() const override { return "sessions"; }
    std::span<const std::string_view> searchFolders() const override;
    std::span<const std::string_view> markers() const override;
    // Names whose last component starts with "rollout-" and ends with ".jsonl".
    bool isLogFile(std::string_view relativeName) const override;
    std::span<const LineMember> lineMembers() const override;

protected:
    LineResult parsePadded(std::string_view line, const LineContext& context) const override;
};

}  // namespace kestrovan
