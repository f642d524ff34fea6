#pragma once

// What a reader makes of a line read member by member: the same line with
// white space after it beyond the length the whole-line reading takes.

#include "agents/AgentReader.h"
#include "agents/TranscriptJson.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace kestrovan::fuzzing {

inline LineResult walkedReading(const AgentReader& reader, std::string_view line, const LineContext& context) {
    std::string walked(line);
    walked.resize(std::max(line.size(), transcript_json::quickLineBytes + 1), ' ');
    return reader.parse(walked, context);
}

}  // namespace kestrovan::fuzzing
