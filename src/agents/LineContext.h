#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrovan {

// Where a transcript line sits: the key of its file's bare name and the byte
// offset of its first byte. The pair names the line across passes, even after
// the file moved to another folder.
struct LineContext {
    std::string fileKey;
    std::uint64_t offset = 0;

    // The context of a line in the file with this bare name (no folders).
    static LineContext forFileName(std::string_view fileName, std::uint64_t offset);

    friend bool operator==(const LineContext&, const LineContext&) = default;
};

}  // namespace kestrovan
