#pragma once

// Finds, in a block of transcript bytes, the next place where any of a
// reader's markers occurs, so that lines without a marker are passed by
// without being looked at one by one.

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace kestrovan {

class MarkerSearch {
public:
    static constexpr std::size_t none = static_cast<std::size_t>(-1);

    explicit MarkerSearch(std::span<const std::string_view> markers);

    // Searches the bytes [data, data + size) from now on.
    void reset(const char* data, std::size_t size);

    // The smallest index at or after `from` where a whole marker lies inside
    // the block, or `none`. Calls must not go backwards.
    std::size_t next(std::size_t from);

    // Whether any marker lies wholly inside [data, data + size).
    bool contains(const char* data, std::size_t size) const;

    // The length of the longest marker.
    std::size_t longest() const { return longest_; }

    // Where `marker` first occurs in the bytes, or `none`.
    static std::size_t find(const char* data, std::size_t size, std::string_view marker);

private:
    // Where the first whole marker lies in [data + from, data + size), or none,
    // through the markers' common prefix.
    std::size_t firstByPrefix(const char* data, std::size_t size, std::size_t from) const;

    struct Pending {
        std::string_view marker;
        std::size_t at = 0;  // the next occurrence found so far, or none
    };
    std::vector<Pending> pending_;
    // The bytes every marker begins with, when there are several markers and
    // they share enough: the block is then searched once for all of them.
    std::string_view prefix_;
    std::size_t prefixAt_ = 0;  // the next marker found through the prefix, or none
    const char* data_ = nullptr;
    std::size_t size_ = 0;
    bool searched_ = false;
    std::size_t longest_ = 0;
};

}  // namespace kestrovan
