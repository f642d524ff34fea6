#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace kestrovan {

// One transcript line's report of output tokens.
struct TokenRecord {
    // The model response the output belongs to; the same id may come back on
    // later lines and in other files, and only its growth counts.
    std::string id;
    std::chrono::system_clock::time_point timestamp{};  // when the line was written
    std::int64_t output = 0;                            // output tokens reported for `id`

    friend bool operator==(const TokenRecord&, const TokenRecord&) = default;
};

}  // namespace kestrovan
