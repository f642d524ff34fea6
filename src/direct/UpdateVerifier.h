#pragma once

// Checks an update with the program's public key: before it is offered, the
// Ed25519 signature of its release statement (what the feed says of it), and
// once downloaded, before anything else touches it, the file's length and
// SHA-256 against that statement and the signature of its exact bytes.

#include "direct/UpdateFeed.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kestrovan {

// Whether `signature` (64 bytes) signs `message` under `publicKey` (32 bytes).
bool verifyEd25519(std::span<const std::uint8_t> publicKey, std::span<const std::uint8_t> signature,
                   std::span<const std::uint8_t> message);

// Whether the item's release statement carries the maker's signature.
bool verifyRelease(const FeedItem& item, const std::vector<std::uint8_t>& publicKey);

// The file at `file` checked against the item's length, SHA-256 and base64
// signature of its bytes; none when it passes, else why not. A file that
// fails is deleted before this returns.
std::optional<std::string> verifyDownload(const std::filesystem::path& file, const FeedItem& item,
                                          const std::vector<std::uint8_t>& publicKey);

}  // namespace kestrovan
