#pragma once

#include <cstddef>
#include <string_view>

namespace kestrovan {

// The length of the well-formed UTF-8 sequence at the start of `text` and its
// code point, or 0 when the bytes there are not one (or there are none).
std::size_t decodeUtf8(std::string_view text, char32_t& code);

}  // namespace kestrovan
