// Arbitrary bytes as one transcript line that goes by in pieces: what a
// reader makes of the members kept of it must be what it makes of the whole
// line. The first byte picks the reader and the size of the pieces.
#include "agents/ClaudeCodeReader.h"
#include "agents/CodexReader.h"
#include "agents/LineReducer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrovan;
    if (size == 0) {
        return 0;
    }
    static const ClaudeCodeReader claude;
    static const CodexReader codex;
    static const LineContext context = LineContext::forFileName("rollout-a.jsonl", 120);
    const AgentReader& reader = (data[0] & 1) != 0 ? static_cast<const AgentReader&>(codex) : claude;
    const std::size_t piece = (data[0] >> 1) == 0 ? size : (data[0] >> 1);
    const std::string_view line(reinterpret_cast<const char*>(data) + 1, size - 1);

    LineReducer reducer(reader.lineMembers(), 1 << 20);
    for (std::size_t at = 0; at < line.size(); at += piece) {
        reducer.feed(line.substr(at, piece));
    }
    const LineResult streamed = reducer.finish() == LineReducer::Outcome::reduced
                                    ? reader.parse(reducer.line(), context)
                                    : LineResult::unknown();
    if (streamed != reader.parse(line, context)) {
        std::abort();
    }
    return 0;
}
