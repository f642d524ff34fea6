#pragma once

// SHA-256 of a byte string, computed here: the file keys of a pass over tens
// of thousands of transcripts need nothing more, and the general crypto
// library would bring its start-up work and its pages into every pass.

#include <array>
#include <cstdint>
#include <string_view>

namespace kestrovan {

std::array<std::uint8_t, 32> sha256(std::string_view bytes);

}  // namespace kestrovan
