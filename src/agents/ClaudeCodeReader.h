#pragma once

// Claude Code keeps its transcripts as JSON-lines files anywhere below
// "projects". A reply of the model is a line of type "assistant" whose
// message carries an id and a usage object with its output tokens; the record
// id is the message id, "|", and the request id. Reading is strict: a known
// key holding a value of the wrong JSON type spoils the whole line.

#include "agents/AgentReader.h"

namespace kestrovan {

class ClaudeCodeReader final : public AgentReader {
public:
    Agent agent() const override { return Agent::claudeCode; }
    std::string_view requiredSubfolder() const override { return "projects"; }
    std::span<const std::string_view> searchFolders() const override;
    std::span<const std::string_view> markers() const override;
    // Names ending in ".jsonl".
    bool isLogFile(std::string_view relativeName) const override;
    std::span<const LineMember> lineMembers() const override;

protected:
    LineResult parsePadded(std::string_view line, const LineContext& context) const override;
};

}  // namespace kestrovan
