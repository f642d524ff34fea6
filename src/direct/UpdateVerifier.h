#pragma once

// Checks a downloaded update before anything else touches it: its length must
// be the one the feed gave, and its exact bytes must carry a valid Ed25519
// signature by the program's public key.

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

// The file at `file` checked against its expected length and base64
// signature; none when it passes, else why not. A file that fails is deleted
// before this returns.
std::optional<std::string> verifyDownload(const std::filesystem::path& file, std::int64_t expectedLength,
                                          const std::string& signatureBase64,
                                          const std::vector<std::uint8_t>& publicKey);

}  // namespace kestrovan
