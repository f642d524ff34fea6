/*
 * Turns one JSON transcript line into a token record, or into the verdict other or unknown.
 * parsePadded lets decode fill an Entry by way of text, integer and nested, and judges the fields
 * only afterwards, so the order of keys in the line does not matter. The string views in an Entry
 * can point into buffers of the thread's parser, so they must be used or copied before the same
 * thread parses another line.
 */
#include "kit/agents/ClaudeCodeReader.h"

#include "kit/agents/LogTimestamp.h"
#include "kit/agents/TranscriptJson.h"

#include <array>
#include <optional>

namespace kestrovan {

namespace {

using namespace std::string_view_literals;
using simdjson::ondemand::object;
using simdjson::ondemand::value;
using transcript_json::Read;

constexpr std::array searchFolderNames{"projects"sv};
// The quotes are part of the marker, so a longer key that merely ends in usage does not match.
constexpr std::array markerBytes{"\"usage\""sv};

// The keys of a line this reader uses; every key may be missing, and null
// reads as missing.
struct Entry {
    std::optional<std::string_view> type;
    std::optional<std::string_view> timestamp;
    std::optional<std::string_view> requestId;
    bool hasMessage = false;
    std::optional<std::string_view> messageId;
    bool hasUsage = false;
    std::optional<std::int64_t> outputTokens;
};

// A text or null; any other type spoils the line.
bool text(value member, std::optional<std::string_view>& out) {
    // readNull gives wrongType for a sound value that is not null, so that answer goes on to
    // readString; only invalid stops here.
    const Read null = transcript_json::readNull(member);
    if (null == Read::ok) {
        // Drops what an earlier duplicate of the key stored.
        out.reset();
        return true;
    }
    if (null == Read::invalid) {
        return false;
    }
    std::string_view read;
    if (transcript_json::readString(member, read) != Read::ok) {
        return false;
    }
    out = read;
    return true;
}

// An integer or null; any other type spoils the line.
bool integer(value member, std::optional<std::int64_t>& out) {
    const Read null = transcript_json::readNull(member);
    if (null == Read::ok) {
        out.reset();
        return true;
    }
    if (null == Read::invalid) {
        return false;
    }
    std::int64_t read = 0;
    // A whole number written as 12.0 is read as 12, while 12.5 or a value outside the signed
    // 64-bit range spoils the line.
    if (transcript_json::readInteger(member, read) != Read::ok) {
        return false;
    }
    out = read;
    return true;
}

// An object or null; present tells which. Any other type spoils the line.
template <class Visit>
bool nested(value member, bool& present, Visit&& visit) {
    const Read null = transcript_json::readNull(member);
    if (null == Read::ok) {
        present = false;
        return true;
    }
    if (null == Read::invalid) {
        return false;
    }
    object inner;
    if (transcript_json::readObject(member, inner) != Read::ok) {
        return false;
    }
    // Set before the walk, so an empty object counts as present too.
    present = true;
    return transcript_json::forEachMember(inner, visit);
}

bool decode(std::string_view line, Entry& entry) {
    simdjson::ondemand::document document;
    if (transcript_json::iterate(line).get(document) != simdjson::SUCCESS) {
        return false;
    }
    object top;
    if (document.get_object().get(top) != simdjson::SUCCESS) {
        return false;
    }
    const bool read = transcript_json::forEachMember(top, [&](std::string_view key, value member) {
        if (key == "type") {
            return text(member, entry.type);
        }
        if (key == "timestamp") {
            return text(member, entry.timestamp);
        }
        if (key == "requestId") {
            return text(member, entry.requestId);
        }
        if (key == "message") {
            // A repeated message key replaces the earlier one as a whole; without the resets, an
            // id from the first could be paired with a token count from the second.
            entry.messageId.reset();
            entry.hasUsage = false;
            entry.outputTokens.reset();
            return nested(member, entry.hasMessage, [&](std::string_view messageKey, value messageMember) {
                if (messageKey == "id") {
                    return text(messageMember, entry.messageId);
                }
                if (messageKey == "usage") {
                    entry.outputTokens.reset();
                    return nested(messageMember, entry.hasUsage, [&](std::string_view usageKey, value usageMember) {
                        if (usageKey == "output_tokens") {
                            return integer(usageMember, entry.outputTokens);
                        }
                        // On-demand parsing does not check values nobody reads, so unused ones are
                        // validated to notice a broken line.
                        return transcript_json::validate(usageMember);
                    });
                }
                return transcript_json::validate(messageMember);
            });
        }
        return transcript_json::validate(member);
    });
    // Reading the top object does not look past its closing brace; atEnd refuses a line with more
    // text after it.
    return read && transcript_json::atEnd(document);
}

}  // namespace

std::span<const std::string_view> ClaudeCodeReader::searchFolders() const {
    return searchFolderNames;
}

std::span<const std::string_view> ClaudeCodeReader::markers() const {
    return markerBytes;
}

bool ClaudeCodeReader::isLogFile(std::string_view relativeName) const {
    return relativeName.ends_with(".jsonl");
}

// The line must be followed by AgentReader::linePadding readable bytes, because iterate counts
// them into the buffer size it hands to simdjson.
LineResult ClaudeCodeReader::parsePadded(std::string_view line, const LineContext& /*context*/) const {
    Entry entry;
    if (!decode(line, entry) || !entry.type) {
        return LineResult::unknown();
    }
    if (*entry.type == "assistant") {
        if (!entry.hasMessage || !entry.messageId || !entry.hasUsage || !entry.outputTokens || !entry.timestamp) {
            return LineResult::unknown();
        }
        const auto timestamp = LogTimestamp::date(*entry.timestamp);
        if (!timestamp) {
            return LineResult::unknown();
        }
        // Message id "m1" with request "r1" gives "m1|r1"; without a request id it is "m1|", which
        // is still a record.
        std::string id(*entry.messageId);
        id += '|';
        id += entry.requestId.value_or(std::string_view{});
        return LineResult::record(TokenRecord{std::move(id), *timestamp, *entry.outputTokens});
    }
    // Another type is other only while some part of the usage is missing; with a full token count
    // it becomes unknown instead of being passed over.
    if (!entry.hasMessage || !entry.hasUsage || !entry.outputTokens) {
        return LineResult::other();
    }
    return LineResult::unknown();
}

}  // namespace kestrovan
