#pragma once

// The update feed: an RSS document whose items are builds. Each item names
// its build number (version), the version people read (shortVersionString),
// the oldest system it runs on (minimumSystemVersion), its notes
// (description, plain text or the release-notes subset) and one enclosure:
// the file's HTTPS address, its length in bytes and the base64 Ed25519
// signature of its exact bytes (edSignature). Elements are matched by their
// local names, so the feed may put them in a namespace of its own.

#include "direct/DirectLinks.h"

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kestrovan {

struct FeedItem {
    std::int64_t build = 0;
    std::string shortVersion;
    std::string url;
    std::int64_t length = 0;
    std::string signature;
    std::optional<SystemVersion> minimumSystem;
    std::string notes;
    friend bool operator==(const FeedItem&, const FeedItem&) = default;
};

struct FeedError {
    std::string message;
};

// The items of a feed, in document order; items without a whole build
// number, an https enclosure, a positive length or a signature are left out.
// A document that is not well-formed XML is an error.
std::variant<std::vector<FeedItem>, FeedError> parseFeed(const QByteArray& document);

// The newest item of a build above `currentBuild` that runs on `system`,
// other than `skippedBuild`; none when there is no newer one.
std::optional<FeedItem> newestOffer(const std::vector<FeedItem>& items, std::int64_t currentBuild, SystemVersion system,
                                    std::optional<std::int64_t> skippedBuild);

}  // namespace kestrovan
