#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace kestrovan {

// The bytes of standard base64 text (alphabet A-Z a-z 0-9 + /, "=" padding
// to a multiple of four). Any other character, line breaks included, a
// wrong length or stray bits in the padding give none.
std::optional<std::vector<std::uint8_t>> decodeBase64(std::string_view text);

}  // namespace kestrovan
