#pragma once

// The update feed: an RSS document whose items are builds. Each item names
// its build number (version), the version people read (shortVersionString),
// the oldest system it runs on (minimumSystemVersion), its notes
// (description, plain text or the release-notes subset) and one enclosure:
// the file's HTTPS address, its length in bytes, its SHA-256 (sha256, hex),
// the base64 Ed25519 signature of its exact bytes (edSignature) and the one
// of the item's release statement (edReleaseSignature, see releaseStatement),
// which binds the build number, the versions, the length and the SHA-256 to
// each other. Elements are matched by their local names, so the feed may put
// them in a namespace of its own.

#include "direct/DirectLinks.h"

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kestrovan {

struct FeedItem {
    std::int64_t build = 0;
    std::string shortVersion;
    std::string url;
    std::int64_t length = 0;
    std::string sha256;
    std::string signature;
    std::string releaseSignature;
    std::optional<SystemVersion> minimumSystem;
    std::string notes;
    friend bool operator==(const FeedItem&, const FeedItem&) = default;
};

struct FeedError {
    std::string message;
};

// The items of a feed, in document order; items without a whole build
// number, an https enclosure, a positive length, a SHA-256 or either
// signature are left out, and so are those whose minimum system is not a
// version (they are for no system we know). A document that is not
// well-formed XML is an error.
std::variant<std::vector<FeedItem>, FeedError> parseFeed(const QByteArray& document);

// The newest item of a build above `currentBuild` that runs on `system`,
// other than `skippedBuild`; none when there is no newer one.
// The text the maker signs for an item (edReleaseSignature), one fact a line:
//   Kestrovan release
//   build: 4
//   version: 0.4
//   minimum system: 6.2.0        ("none" when the item names none)
//   length: 70003
//   sha256: <64 lowercase hex digits>
// None when the item cannot be stated unambiguously (a version with a
// control character).
std::optional<std::string> releaseStatement(const FeedItem& item);

// "6", "6.2" or "6.2.1": one to three whole numbers; none for anything else.
std::optional<SystemVersion> parseMinimumSystem(std::string_view text);

std::optional<FeedItem> newestOffer(const std::vector<FeedItem>& items, std::int64_t currentBuild, SystemVersion system,
                                    std::optional<std::int64_t> skippedBuild);

}  // namespace kestrovan
