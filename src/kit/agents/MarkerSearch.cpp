/*
 * Finds the nearest occurrence of several markers in one buffer by remembering the next hit of
 * each. Call reset first and keep the buffer alive; from must not decrease between calls, since
 * remembered hits are not searched again.
 */
#include "kit/agents/MarkerSearch.h"

#include <cstring>

namespace kestrovan {

MarkerSearch::MarkerSearch(std::span<const std::string_view> markers) {
    for (const std::string_view marker : markers) {
        // memmem finds an empty marker at every position.
        if (!marker.empty()) {
            pending_.push_back(Pending{marker, none});
        }
    }
}

void MarkerSearch::reset(const char* data, std::size_t size) {
    data_ = data;
    size_ = size;
    for (Pending& pending : pending_) {
        pending.at = 0;
    }
    // `at` 0 with nothing searched yet: every marker is looked for on the first call.
    searched_ = false;
}

std::size_t MarkerSearch::next(std::size_t from) {
    std::size_t best = none;
    for (Pending& pending : pending_) {
        // With hits at 10 and 50, next(11) finds the remembered 10 stale and searches again,
        // getting 39 relative to 11, so 50. A marker at none stays there until reset.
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

std::size_t MarkerSearch::find(const char* data, std::size_t size, std::string_view marker) {
    const void* found = ::memmem(data, size, marker.data(), marker.size());
    return found == nullptr ? none : static_cast<std::size_t>(static_cast<const char*>(found) - data);
}

}  // namespace kestrovan
