// Arbitrary bytes as one Codex transcript line: the reader may refuse the
// line, never crash, and what it counts stays within the day's rules; a short
// line reads the same whichever way it is parsed.
#include "agents/CodexReader.h"
#include "agents/LogTimestamp.h"
#include "agents/TranscriptJson.h"

#include "WalkedReading.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrovan;
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const CodexReader reader;
    static const LineContext context = LineContext::forFileName("rollout-a.jsonl", 120);
    const LineResult result = reader.parse(line, context);
    // Read whole at once and member by member: the same either way.
    if (line.size() <= transcript_json::quickLineBytes && fuzzing::walkedReading(reader, line, context) != result) {
        std::abort();
    }
    ReadState state;
    const auto now = LogTimestamp::date("2026-03-01T12:00:00Z").value();
    (void)reader.take(line, context, state, now, Calendar::utc());
    if (state.totalToday < 0 || state.recordsToday > 1 || state.unknownLinesToday > 1) {
        std::abort();
    }
    (void)LogTimestamp::date(line);
    return 0;
}
