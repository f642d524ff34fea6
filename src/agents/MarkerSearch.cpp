#include "agents/MarkerSearch.h"

#include "agents/WideInstructions.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace kestrovan {

namespace {

// A common prefix shorter than this finds too many places that are no marker.
constexpr std::size_t shortestPrefix = 4;

}  // namespace

MarkerSearch::MarkerSearch(std::span<const std::string_view> markers) {
    for (const std::string_view marker : markers) {
        if (!marker.empty()) {
            pending_.push_back(Pending{marker, none});
            longest_ = std::max(longest_, marker.size());
        }
    }
    if (pending_.size() > 1) {
        std::string_view prefix = pending_.front().marker;
        for (const Pending& pending : pending_) {
            const auto [end, unused] = std::ranges::mismatch(prefix, pending.marker);
            prefix = prefix.substr(0, static_cast<std::size_t>(end - prefix.begin()));
        }
        if (prefix.size() >= shortestPrefix) {
            prefix_ = prefix;
        }
    }
}

std::size_t MarkerSearch::firstByPrefix(const char* data, std::size_t size, std::size_t from) const {
    while (from < size) {
        const std::size_t found = find(data + from, size - from, prefix_);
        if (found == none) {
            return none;
        }
        const std::size_t at = from + found;
        for (const Pending& pending : pending_) {
            if (pending.marker.size() <= size - at &&
                std::memcmp(data + at, pending.marker.data(), pending.marker.size()) == 0) {
                return at;
            }
        }
        from = at + 1;
    }
    return none;
}

bool MarkerSearch::contains(const char* data, std::size_t size) const {
    if (!prefix_.empty()) {
        return firstByPrefix(data, size, 0) != none;
    }
    return std::ranges::any_of(pending_,
                               [&](const Pending& pending) { return find(data, size, pending.marker) != none; });
}

void MarkerSearch::reset(const char* data, std::size_t size) {
    data_ = data;
    size_ = size;
    for (Pending& pending : pending_) {
        pending.at = 0;
    }
    prefixAt_ = 0;
    // `at` 0 with nothing searched yet: every marker is looked for on the first call.
    searched_ = false;
}

std::size_t MarkerSearch::next(std::size_t from) {
    if (!prefix_.empty()) {
        if (!searched_ || (prefixAt_ != none && prefixAt_ < from)) {
            prefixAt_ = firstByPrefix(data_, size_, from);
            searched_ = true;
        }
        return prefixAt_;
    }
    std::size_t best = none;
    for (Pending& pending : pending_) {
        if (!searched_ || (pending.at != none && pending.at < from)) {
            if (from >= size_) {
                pending.at = none;
            } else {
                const std::size_t found = find(data_ + from, size_ - from, pending.marker);
                pending.at = found == none ? none : from + found;
            }
        }
        if (pending.at < best) {
            best = pending.at;
        }
    }
    searched_ = true;
    return best;
}

namespace {

std::size_t findPortable(const char* data, std::size_t size, std::string_view marker) {
    const void* found = ::memmem(data, size, marker.data(), marker.size());
    return found == nullptr ? MarkerSearch::none : static_cast<std::size_t>(static_cast<const char*>(found) - data);
}

#if defined(__x86_64__)
// How often a byte turns up in transcript text, roughly, per thousand bytes.
constexpr int commonnessOf(char c) {
    switch (c) {
        case ' ':
            return 150;
        case 'e':
            return 100;
        case 't':
            return 75;
        case '"':
        case 'a':
        case 'o':
            return 65;
        case 'i':
        case 'n':
            return 60;
        case 's':
        case 'r':
            return 55;
        case 'h':
            return 40;
        case 'l':
        case 'd':
            return 35;
        case 'c':
            return 30;
        case 'u':
            return 25;
        case 'm':
            return 22;
        case 'f':
            return 20;
        case 'p':
        case 'g':
        case ',':
        case ':':
            return 17;
        case 'w':
        case 'y':
            return 15;
        case 'b':
            return 12;
        case '_':
        case 'v':
            return 9;
        case 'k':
            return 6;
        default:
            return c >= '0' && c <= '9' ? 10 : 3;
    }
}

// The same as a table: it is looked up for every search, and a search is
// made for every line that holds a marker.
constexpr auto commonnessTable = [] {
    std::array<std::uint8_t, 256> table{};
    for (int c = 0; c < 256; ++c) {
        table[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(commonnessOf(static_cast<char>(c)));
    }
    return table;
}();

int commonness(char c) {
    return commonnessTable[static_cast<unsigned char>(c)];
}

// The two positions of the marker with the rarest bytes, in order.
std::pair<std::size_t, std::size_t> anchors(std::string_view marker) {
    std::size_t first = 0;
    for (std::size_t i = 1; i < marker.size(); ++i) {
        if (commonness(marker[i]) < commonness(marker[first])) {
            first = i;
        }
    }
    std::size_t second = first == 0 ? 1 : 0;
    for (std::size_t i = 0; i < marker.size(); ++i) {
        if (i != first && commonness(marker[i]) < commonness(marker[second])) {
            second = i;
        }
    }
    return {std::min(first, second), std::max(first, second)};
}

// Compares the marker's two rarest bytes at 32 positions at once, and checks
// the whole marker only where both match.
__attribute__((target("avx2,bmi"))) std::size_t findWide(const char* data, std::size_t size, std::string_view marker) {
    const std::size_t length = marker.size();
    const auto [first, last] = anchors(marker);
    const __m256i firstByte = _mm256_set1_epi8(marker[first]);
    const __m256i lastByte = _mm256_set1_epi8(marker[last]);
    std::size_t at = 0;
    // Two blocks at a time while nothing matches, the common case.
    for (; at + 64 + length <= size; at += 64) {
        const __m256i a0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + at + first));
        const __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + at + last));
        const __m256i a1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + at + 32 + first));
        const __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + at + 32 + last));
        const __m256i both0 = _mm256_and_si256(_mm256_cmpeq_epi8(a0, firstByte), _mm256_cmpeq_epi8(b0, lastByte));
        const __m256i both1 = _mm256_and_si256(_mm256_cmpeq_epi8(a1, firstByte), _mm256_cmpeq_epi8(b1, lastByte));
        if (_mm256_testz_si256(_mm256_or_si256(both0, both1), _mm256_or_si256(both0, both1)) == 0) {
            break;  // a candidate: look at these blocks one by one below
        }
    }
    for (; at + 32 + length <= size; at += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + at + first));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + at + last));
        auto mask = static_cast<std::uint32_t>(
            _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(a, firstByte), _mm256_cmpeq_epi8(b, lastByte))));
        while (mask != 0) {
            const auto bit = static_cast<std::size_t>(__builtin_ctz(mask));
            if (std::memcmp(data + at + bit, marker.data(), length) == 0) {
                return at + bit;
            }
            mask &= mask - 1;
        }
    }
    const std::size_t rest = findPortable(data + at, size - at, marker);
    return rest == MarkerSearch::none ? MarkerSearch::none : at + rest;
}

const bool wideSearch = wideInstructionsActive(true);
#endif

}  // namespace

std::size_t MarkerSearch::find(const char* data, std::size_t size, std::string_view marker) {
#if defined(__x86_64__)
    if (wideSearch && marker.size() >= 2) {
        return findWide(data, size, marker);
    }
#endif
    return findPortable(data, size, marker);
}

}  // namespace kestrovan
