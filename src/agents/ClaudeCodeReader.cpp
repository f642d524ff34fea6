/*
 * Turns one transcript line into a token record, or into a verdict that it is unknown or other.
 * parsePadded hands the line to decode, which walks its members once and fills an Entry; the
 * checks that follow look at that Entry and not at the JSON again. The member tables name the same
 * keys as decode, so the two have to change together. Nothing is carried over from one line to the
 * next.
 */
#include "agents/ClaudeCodeReader.h"

#include "agents/LogTimestamp.h"
#include "agents/TranscriptMembers.h"

#include <array>
#include <optional>

namespace kestrovan {

namespace {

using namespace std::string_view_literals;
using transcript_json::integer;
using transcript_json::nested;
using transcript_json::Strictness;
using transcript_json::text;

// A known key holding a value of another type spoils the whole line.
constexpr Strictness strictness = Strictness::strict;

constexpr std::array searchFolderNames{"projects"sv};
// The quotes are part of the bytes: a line with the key "usage" contains them, one with only
// "token_usage" does not.
constexpr std::array markerBytes{"\"usage\""sv};

// The members decode() reads, for lines too long to hold.
using Kind = LineMember::Kind;
constexpr LineMember usageMembers[] = {{"output_tokens", Kind::integer, {}}};
constexpr LineMember messageMembers[] = {{"id", Kind::text, {}}, {"usage", Kind::object, usageMembers}};
constexpr LineMember topMembers[] = {{"type", Kind::text, {}},
                                     {"timestamp", Kind::text, {}},
                                     {"requestId", Kind::text, {}},
                                     {"message", Kind::object, messageMembers}};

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

bool decode(std::string_view line, Entry& entry) {
    return transcript_json::forEachLineMember(line, [&](std::string_view key, auto& member) {
        if (key == "type") {
            return text<strictness>(member, entry.type);
        }
        if (key == "timestamp") {
            return text<strictness>(member, entry.timestamp);
        }
        if (key == "requestId") {
            return text<strictness>(member, entry.requestId);
        }
        if (key == "message") {
            // A repeated "message" replaces the earlier one: without these resets, the id of the
            // first object could be paired with the token count of the second.
            entry.messageId.reset();
            entry.hasUsage = false;
            entry.outputTokens.reset();
            return nested<strictness>(member, entry.hasMessage, [&](std::string_view messageKey, auto& messageMember) {
                if (messageKey == "id") {
                    return text<strictness>(messageMember, entry.messageId);
                }
                if (messageKey == "usage") {
                    // The same goes for a repeated "usage" within one message: a count of 5
                    // followed by an empty object leaves no count, not 5.
                    entry.outputTokens.reset();
                    return nested<strictness>(messageMember, entry.hasUsage,
                                              [&](std::string_view usageKey, auto& usageMember) {
                                                  if (usageKey == "output_tokens") {
                                                      return integer<strictness>(usageMember, entry.outputTokens);
                                                  }
                                                  return transcript_json::validate(usageMember);
                                              });
                }
                return transcript_json::validate(messageMember);
            });
        }
        return transcript_json::validate(member);
    });
}

}  // namespace

std::span<const std::string_view> ClaudeCodeReader::searchFolders() const {
    return searchFolderNames;
}

std::span<const std::string_view> ClaudeCodeReader::markers() const {
    return markerBytes;
}

std::span<const LineMember> ClaudeCodeReader::lineMembers() const {
    return topMembers;
}

bool ClaudeCodeReader::isLogFile(std::string_view relativeName) const {
    return relativeName.ends_with(".jsonl");
}

LineResult ClaudeCodeReader::parsePadded(std::string_view line, const LineContext& /*context*/) const {
    Entry entry;
    if (!decode(line, entry) || !entry.type) {
        return LineResult::unknown();
    }
    if (*entry.type == "assistant") {
        // A reply needs all of these parts; only the request id may be absent. An incomplete reply
        // is unknown rather than other, which keeps it apart from lines that report no tokens.
        if (!entry.hasMessage || !entry.messageId || !entry.hasUsage || !entry.outputTokens || !entry.timestamp) {
            return LineResult::unknown();
        }
        const auto timestamp = LogTimestamp::date(*entry.timestamp);
        if (!timestamp) {
            return LineResult::unknown();
        }
        // The separator stays when the request id is missing: message "m1" with request "r2" gives
        // "m1|r2", and without a request "m1|".
        std::string id(*entry.messageId);
        id += '|';
        id += entry.requestId.value_or(std::string_view{});
        return LineResult::record(TokenRecord{std::move(id), *timestamp, *entry.outputTokens});
    }
    // A line of another type is other unless it carries a full output count. A count under an
    // unexpected type is not dropped as other but reported as unknown.
    if (!entry.hasMessage || !entry.hasUsage || !entry.outputTokens) {
        return LineResult::other();
    }
    return LineResult::unknown();
}

}  // namespace kestrovan
