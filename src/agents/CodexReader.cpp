/*
 * Turns one transcript line into a token record, for two shapes of line, or into a verdict of
 * unknown or other. decodeCodexEntry makes one pass over the members and fills a CodexEntry,
 * passing "payload" to readPayload and the "info" inside it to readInfo; usageMember picks a
 * single integer out of a usage object. parsePadded then decides from that entry, and uses the
 * file key and offset of the context only to build ids through keyedId. The member tables repeat
 * the keys these functions read and have to change with them.
 */
#include "agents/CodexReader.h"

#include "agents/LogTimestamp.h"
#include "agents/TranscriptMembers.h"

#include <array>
#include <charconv>
#include <optional>
#include <string>

namespace kestrovan {

namespace {

using namespace std::string_view_literals;
using transcript_json::integer;
using transcript_json::nested;
using transcript_json::Read;
using transcript_json::Strictness;
using transcript_json::text;

// The file key, a tag and a number written in decimal: the id of a record
// known by its file and its total so far ("t") or its place in the file ("@").
template <class Number>
std::string keyedId(std::string_view fileKey, char tag, Number number) {
    // A 64-bit integer takes at most 20 characters, sign included, so the conversion has room to
    // spare. File key "f", tag 't' and number 1500 give "f|t1500".
    char digits[24];
    const auto written = std::to_chars(std::begin(digits), std::end(digits), number);
    std::string id;
    id.reserve(fileKey.size() + 2 + static_cast<std::size_t>(written.ptr - digits));
    id.append(fileKey).append(1, '|').append(1, tag).append(digits, written.ptr);
    return id;
}

constexpr std::array codexSearchFolderNames{"sessions"sv, "archived_sessions"sv};
// Without quotes, "token_usage" is also found inside "token_usage_record", "last_token_usage" and
// "total_token_usage".
constexpr std::array codexMarkerBytes{"token_usage"sv, "token_count"sv};

// The members decodeCodexEntry() reads, for lines too long to hold.
using Kind = LineMember::Kind;
constexpr LineMember outputMembers[] = {{"output_tokens", Kind::integer, {}}};
constexpr LineMember totalMembers[] = {{"total_tokens", Kind::integer, {}}};
constexpr LineMember infoMembers[] = {{"last_token_usage", Kind::object, outputMembers},
                                      {"total_token_usage", Kind::object, totalMembers}};
// Fields' members, then the object's own.
constexpr LineMember payloadMembers[] = {{"id", Kind::text, {}},
                                         {"response_id", Kind::text, {}},
                                         {"request_id", Kind::text, {}},
                                         {"output_tokens", Kind::integer, {}},
                                         {"usage", Kind::object, outputMembers},
                                         {"token_usage", Kind::object, outputMembers},
                                         {"type", Kind::text, {}},
                                         {"info", Kind::object, infoMembers}};
// The first six rows are the same as in payloadMembers, because Fields::read serves both the top
// level and the payload; a key added there belongs in both tables.
constexpr LineMember codexTopMembers[] = {{"id", Kind::text, {}},
                                          {"response_id", Kind::text, {}},
                                          {"request_id", Kind::text, {}},
                                          {"output_tokens", Kind::integer, {}},
                                          {"usage", Kind::object, outputMembers},
                                          {"token_usage", Kind::object, outputMembers},
                                          {"timestamp", Kind::text, {}},
                                          {"type", Kind::text, {}},
                                          {"payload", Kind::object, payloadMembers}};

// Every value is read on its own: one of the wrong type counts as absent and
// leaves the rest of the line alone. Only broken JSON spoils the line.
constexpr Strictness codexStrictness = Strictness::tolerant;

// One integer member of a usage object.
template <transcript_json::LineValue Value>
bool usageMember(Value& member, std::string_view wanted, std::optional<std::int64_t>& out) {
    bool present = false;
    // Cleared first, so that a repeated usage object lacking the wanted key does not keep the
    // count of the earlier one.
    out.reset();
    return nested<codexStrictness>(member, present, [&](std::string_view key, auto& inner) {
        if (key == wanted) {
            return integer<codexStrictness>(inner, out);
        }
        return transcript_json::validate(inner);
    });
}

// The id and output a top-level or payload object may carry.
struct Fields {
    std::optional<std::string_view> id;
    std::optional<std::string_view> responseId;
    std::optional<std::string_view> requestId;
    std::optional<std::int64_t> output;
    std::optional<std::int64_t> usageOutput;
    std::optional<std::int64_t> tokenUsageOutput;

    std::optional<std::string_view> anyId() const {
        if (id) {
            return id;
        }
        return responseId ? responseId : requestId;
    }
    // The object's own count wins over the one in "usage", and that over "token_usage". Presence
    // decides, not size: an output_tokens of 0 is returned even when "usage" holds 40.
    std::optional<std::int64_t> anyOutput() const {
        if (output) {
            return output;
        }
        return usageOutput ? usageOutput : tokenUsageOutput;
    }

    // Reads `key` when it is one of the fields' keys; `handled` tells whether it was.
    template <transcript_json::LineValue Value>
    bool read(std::string_view key, Value& member, bool& handled) {
        handled = true;
        if (key == "id") {
            return text<codexStrictness>(member, id);
        }
        if (key == "response_id") {
            return text<codexStrictness>(member, responseId);
        }
        if (key == "request_id") {
            return text<codexStrictness>(member, requestId);
        }
        if (key == "output_tokens") {
            return integer<codexStrictness>(member, output);
        }
        if (key == "usage") {
            return usageMember(member, "output_tokens", usageOutput);
        }
        if (key == "token_usage") {
            return usageMember(member, "output_tokens", tokenUsageOutput);
        }
        // The member has not been read at this point. The true returned here only means that
        // nothing failed; the caller still has to validate the value.
        handled = false;
        return true;
    }
};

// Null and missing are kept apart because parsePadded treats them differently: a token count whose
// info is null is other, one without info is unknown.
enum class InfoField { missing, null, value };

struct Payload {
    std::optional<std::string_view> type;
    InfoField info = InfoField::missing;
    std::optional<std::int64_t> lastOutput;  // "output_tokens" under "last_token_usage"
    std::optional<std::int64_t> cumulative;  // "total_tokens" under "total_token_usage"
    Fields fields;
};

struct CodexEntry {
    std::optional<std::string_view> timestamp;
    std::optional<std::string_view> type;
    bool hasPayload = false;
    Payload payload;
    Fields fields;
};

template <transcript_json::LineValue Value>
bool readInfo(Value& member, Payload& payload) {
    payload.lastOutput.reset();
    payload.cumulative.reset();
    // Null is tested before the object is read, since the flag that nested sets has no third state
    // to tell null from missing. A wrongType here only means "not null", and the same member is
    // then read as an object.
    switch (transcript_json::readNull(member)) {
        case Read::ok:
            payload.info = InfoField::null;
            return true;
        case Read::invalid:
            return false;
        case Read::wrongType:
            break;
    }
    bool present = false;
    const bool read = nested<codexStrictness>(member, present, [&](std::string_view key, auto& inner) {
        if (key == "last_token_usage") {
            return usageMember(inner, "output_tokens", payload.lastOutput);
        }
        if (key == "total_token_usage") {
            return usageMember(inner, "total_tokens", payload.cumulative);
        }
        return transcript_json::validate(inner);
    });
    // A value that is neither null nor an object, such as a number, ends up as missing, not as
    // null.
    payload.info = present ? InfoField::value : InfoField::missing;
    return read;
}

template <transcript_json::LineValue Value>
bool readPayload(Value& member, CodexEntry& entry) {
    // Starting afresh keeps a repeated payload from mixing its type, counts or ids with those of
    // the earlier one.
    entry.payload = Payload{};
    return nested<codexStrictness>(member, entry.hasPayload, [&](std::string_view key, auto& inner) {
        if (key == "type") {
            return text<codexStrictness>(inner, entry.payload.type);
        }
        if (key == "info") {
            return readInfo(inner, entry.payload);
        }
        bool handled = false;
        const bool read = entry.payload.fields.read(key, inner, handled);
        return handled ? read : transcript_json::validate(inner);
    });
}

bool decodeCodexEntry(std::string_view line, CodexEntry& entry) {
    return transcript_json::forEachLineMember(line, [&](std::string_view key, auto& member) {
        if (key == "timestamp") {
            return text<codexStrictness>(member, entry.timestamp);
        }
        if (key == "type") {
            return text<codexStrictness>(member, entry.type);
        }
        if (key == "payload") {
            return readPayload(member, entry);
        }
        bool handled = false;
        const bool fieldRead = entry.fields.read(key, member, handled);
        return handled ? fieldRead : transcript_json::validate(member);
    });
}

}  // namespace

std::span<const std::string_view> CodexReader::searchFolders() const {
    return codexSearchFolderNames;
}

std::span<const std::string_view> CodexReader::markers() const {
    return codexMarkerBytes;
}

std::span<const LineMember> CodexReader::lineMembers() const {
    return codexTopMembers;
}

bool CodexReader::isLogFile(std::string_view relativeName) const {
    // Folder names do not count: "a/rollout-1.jsonl" passes, "rollout-1/a.jsonl" does not. A name
    // without a slash is tested whole.
    const std::size_t slash = relativeName.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? relativeName : relativeName.substr(slash + 1);
    return last.starts_with("rollout-") && last.ends_with(".jsonl");
}

LineResult CodexReader::parsePadded(std::string_view line, const LineContext& context) const {
    CodexEntry entry;
    // The top-level type is required even when the payload names a type of its own.
    if (!decodeCodexEntry(line, entry) || !entry.type) {
        return LineResult::unknown();
    }
    // A missing or unreadable timestamp is no failure yet. It matters only to lines that report
    // tokens; the rest can still be other.
    const std::optional<std::chrono::system_clock::time_point> date =
        entry.timestamp ? LogTimestamp::date(*entry.timestamp) : std::nullopt;

    if (*entry.type == "token_usage_record" || (entry.hasPayload && entry.payload.type == "token_usage_record")) {
        // Output and id are looked up separately, each in the payload first and at the top level
        // second. A payload with 12 output tokens but no id can therefore take its id from the top
        // level.
        const std::optional<std::int64_t> output = entry.hasPayload && entry.payload.fields.anyOutput()
                                                       ? entry.payload.fields.anyOutput()
                                                       : entry.fields.anyOutput();
        if (!output || !date) {
            return LineResult::unknown();
        }
        std::optional<std::string_view> id = entry.hasPayload ? entry.payload.fields.anyId() : std::nullopt;
        if (!id) {
            id = entry.fields.anyId();
        }
        // Without an id the line is known by its place: offset 300 in file "f" gives "f|@300", so
        // lines with equal counts stay apart.
        std::string recordId = id ? std::string(*id) : keyedId(context.fileKey, '@', context.offset);
        return LineResult::record(TokenRecord{std::move(recordId), *date, *output});
    }

    if (*entry.type == "event_msg") {
        if (!entry.hasPayload || entry.payload.type != "token_count") {
            return LineResult::other();
        }
        if (entry.payload.info == InfoField::null) {
            return LineResult::other();
        }
        if (entry.payload.info == InfoField::missing || !entry.payload.lastOutput || !date) {
            return LineResult::unknown();
        }
        // The running total serves as the id, so a token count repeated in one file with the same
        // total yields the same id both times. Without a total, the line's offset takes its place.
        std::string recordId = entry.payload.cumulative ? keyedId(context.fileKey, 't', *entry.payload.cumulative)
                                                        : keyedId(context.fileKey, '@', context.offset);
        return LineResult::record(TokenRecord{std::move(recordId), *date, *entry.payload.lastOutput});
    }
    return LineResult::other();
}

}  // namespace kestrovan
