#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kestrovan {

/// A short list of monster slots kept inline; waves are small, but a loaded game may hold more.
class SlotList {
public:
    void push_back(std::int64_t slot) {
        if (size_ < inlineSlots.size()) {
            inlineSlots[size_] = slot;
        } else {
            if (spill.empty()) {
                spill.assign(inlineSlots.begin(), inlineSlots.end());
            }
            spill.push_back(slot);
        }
        ++size_;
    }
    std::int64_t operator[](std::size_t i) const { return size_ <= inlineSlots.size() ? inlineSlots[i] : spill[i]; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

private:
    std::array<std::int64_t, 12> inlineSlots;
    std::vector<std::int64_t> spill;
    std::size_t size_ = 0;
};

}  // namespace kestrovan
