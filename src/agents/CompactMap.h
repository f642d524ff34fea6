#pragma once

// A map from text keys to small values, held compactly: the keys' bytes sit
// one after another in a single pool and the entries in a sorted flat vector,
// so that a key costs its own bytes and eight more, not a tree node and a
// string of its own. Tens of thousands of transcript cursors and record ids
// stay within a few megabytes this way.
//
// New keys first go to a side vector in the order they come, found through a
// hash table of their places, so that an insert moves no entries and a lookup
// during a pass that brings tens of thousands of keys compares one key, not a
// dozen. The side vector is sorted and merged into the main one, and its table
// given back, by shrink_to_fit and erase_if, which a pass calls when it ends.
// Entries are visited in the byte order of their keys, the order of a JSON
// object's members. Large pools and vectors live in whole large pages of
// their own (PagedArray).
//
// A pointer from `find` stays valid until the next insert_or_assign of a new
// key, erase_if, clear or shrink_to_fit.

#include "agents/PagedArray.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrovan {

template <class Value>
class CompactMap {
public:
    CompactMap() = default;
    CompactMap(std::initializer_list<std::pair<std::string_view, Value>> entries) {
        for (const auto& [key, value] : entries) {
            insert_or_assign(key, value);
        }
    }

    std::size_t size() const { return settled_.size() + recent_.size(); }
    bool empty() const { return size() == 0; }

    // The value of `key`, or null.
    const Value* find(std::string_view key) const { return const_cast<CompactMap&>(*this).find(key); }
    Value* find(std::string_view key) {
        if (Entry* entry = findSettled(key, pastLast(key))) {
            return &entry->value;
        }
        Entry* entry = recent_.empty() ? nullptr : findRecent(key, std::hash<std::string_view>{}(key));
        return entry != nullptr ? &entry->value : nullptr;
    }

    bool contains(std::string_view key) const { return find(key) != nullptr; }

    // The value of `key`; throws std::out_of_range when there is none.
    const Value& at(std::string_view key) const {
        const Value* value = find(key);
        if (value == nullptr) {
            throw std::out_of_range("no such key");
        }
        return *value;
    }

    // Throws std::length_error once the keys' bytes would pass 4 GiB.
    void insert_or_assign(std::string_view key, const Value& value) {
        const auto [existing, inserted] = try_emplace(key, value);
        if (!inserted) {
            *existing = value;
        }
    }

    // Enters `value` under `key` when the key is new. Returns the key's value
    // and whether it was entered now; an existing value is left as it is.
    // Throws std::length_error once the keys' bytes would pass 4 GiB.
    std::pair<Value*, bool> try_emplace(std::string_view key, const Value& value) {
        const bool last = pastLast(key);
        if (Entry* entry = findSettled(key, last)) {
            return {&entry->value, false};
        }
        // Keys that arrive in order (as they do from a saved file) go straight to the end.
        if (recent_.empty() && last) {
            settled_.push_back(store(key, value));
            return {&settled_.back().value, true};
        }
        const std::size_t hash = std::hash<std::string_view>{}(key);
        if (Entry* entry = findRecent(key, hash)) {
            return {&entry->value, false};
        }
        if (recent_.size() >= maxRecent) {
            // No place left for the hash table to name: the side vector joins the main one.
            settle();
            return try_emplace(key, value);
        }
        recent_.push_back(store(key, value));
        index(recent_.size() - 1, hash);
        return {&recent_.back().value, true};
    }

    // Removes every entry for which predicate(key, value) is true; the keys'
    // pool is packed afresh. Returns how many were removed.
    template <class Predicate>
    std::size_t erase_if(Predicate predicate) {
        settle();
        // Asked first, so that a map that loses nothing is not copied.
        std::vector<bool> erased(settled_.size());
        std::size_t removed = 0;
        for (std::size_t i = 0; i < settled_.size(); ++i) {
            erased[i] = predicate(keyOf(settled_[i]), std::as_const(settled_[i].value));
            removed += erased[i] ? 1 : 0;
        }
        if (removed == 0) {
            return 0;
        }
        CompactMap kept;
        kept.settled_.reserve(settled_.size() - removed);
        for (std::size_t i = 0; i < settled_.size(); ++i) {
            if (!erased[i]) {
                kept.settled_.push_back(kept.store(keyOf(settled_[i]), settled_[i].value));
            }
        }
        *this = std::move(kept);
        return removed;
    }

    // Empties the map and gives its memory back.
    void clear() { *this = CompactMap(); }

    // Gives back what the pool and the vectors hold beyond their contents.
    void shrink_to_fit() {
        settle();  // gives the hash table back too
        recent_.shrink_to_fit();
        pool_.shrink_to_fit();
        settled_.shrink_to_fit();
    }

    // What the map holds on the heap moves to the calling thread's heap
    // (PagedArray::moveToThisHeap); nothing is copied of its mapped pages.
    void moveToThisHeap() {
        pool_.moveToThisHeap();
        settled_.moveToThisHeap();
        recent_.moveToThisHeap();
        slots_.moveToThisHeap();
    }

    // Calls visit(key, value) for every entry in the byte order of the keys.
    template <class Visit>
    void forEach(Visit visit) const {
        std::vector<const Entry*> recent;
        recent.reserve(recent_.size());
        for (const Entry& entry : recent_) {
            recent.push_back(&entry);
        }
        std::sort(recent.begin(), recent.end(),
                  [this](const Entry* a, const Entry* b) { return keyOf(*a) < keyOf(*b); });
        auto a = settled_.begin();
        auto b = recent.begin();
        while (a != settled_.end() || b != recent.end()) {
            const bool fromRecent = a == settled_.end() || (b != recent.end() && keyOf(**b) < keyOf(*a));
            const Entry& entry = fromRecent ? **b++ : *a++;
            visit(keyOf(entry), entry.value);
        }
    }

    friend bool operator==(const CompactMap& a, const CompactMap& b) {
        if (a.size() != b.size()) {
            return false;
        }
        bool same = true;
        a.forEach([&](std::string_view key, const Value& value) {
            const Value* other = same ? b.find(key) : nullptr;
            same = other != nullptr && *other == value;
        });
        return same;
    }

private:
    struct Entry {
        std::uint32_t offset = 0;  // where the key's bytes start in the pool
        std::uint32_t length = 0;
        Value value{};
    };

    struct KeyLess {
        const CompactMap* map;
        bool operator()(const Entry& a, const Entry& b) const { return map->keyOf(a) < map->keyOf(b); }
        bool operator()(const Entry& a, std::string_view b) const { return map->keyOf(a) < b; }
        bool operator()(std::string_view a, const Entry& b) const { return a < map->keyOf(b); }
    };

    std::string_view keyOf(const Entry& entry) const { return {pool_.data() + entry.offset, entry.length}; }

    // Whether `key` sorts after every key of the main vector, as each new key
    // does when keys arrive in order.
    bool pastLast(std::string_view key) const { return settled_.empty() || keyOf(settled_.back()) < key; }

    // The main vector's entry of `key`; a key past the last one is told at once.
    Entry* findSettled(std::string_view key, bool keyPastLast) {
        if (keyPastLast) {
            return nullptr;
        }
        const auto found = std::lower_bound(settled_.begin(), settled_.end(), key, KeyLess{this});
        return keyOf(*found) == key ? &*found : nullptr;
    }

    // The side vector's entry of `key`, through the hash table.
    Entry* findRecent(std::string_view key, std::size_t hash) {
        if (slots_.empty()) {
            return nullptr;
        }
        const std::size_t mask = slots_.size() - 1;
        const std::uint32_t tag = tagOf(hash);
        for (std::size_t slot = hash & mask; slots_[slot] != 0; slot = (slot + 1) & mask) {
            // Only an entry whose hash shares the tag is looked at: most others
            // are passed without reading their entries and keys.
            if ((slots_[slot] & ~placeMask) != tag) {
                continue;
            }
            Entry& entry = recent_[(slots_[slot] & placeMask) - 1];
            if (keyOf(entry) == key) {
                return &entry;
            }
        }
        return nullptr;
    }

    // A slot holds an entry's place plus one in its low bits and the top bits
    // of the key's hash above them.
    static constexpr unsigned placeBits = 24;
    static constexpr std::uint32_t placeMask = (std::uint32_t{1} << placeBits) - 1;
    static constexpr std::size_t maxRecent = placeMask;
    static std::uint32_t tagOf(std::size_t hash) {
        return static_cast<std::uint32_t>(hash >> (std::numeric_limits<std::size_t>::digits - (32 - placeBits)))
               << placeBits;
    }

    // Enters recent_[place] in the hash table, which stays at most half full.
    void index(std::size_t place, std::size_t hash) {
        if (2 * recent_.size() > slots_.size()) {
            slots_.assignZeros(std::max<std::size_t>(64, std::bit_ceil(3 * recent_.size())));
            for (std::size_t i = 0; i < place; ++i) {
                enter(i, std::hash<std::string_view>{}(keyOf(recent_[i])));
            }
        }
        enter(place, hash);
    }
    void enter(std::size_t place, std::size_t hash) {
        const std::size_t mask = slots_.size() - 1;
        std::size_t slot = hash & mask;
        while (slots_[slot] != 0) {
            slot = (slot + 1) & mask;
        }
        slots_[slot] = tagOf(hash) | static_cast<std::uint32_t>(place + 1);
    }

    Entry store(std::string_view key, const Value& value) {
        if (key.size() > std::numeric_limits<std::uint32_t>::max() - pool_.size()) {
            throw std::length_error("keys too large for a compact map");
        }
        const auto offset = static_cast<std::uint32_t>(pool_.size());
        pool_.append(key.data(), key.size());
        return Entry{offset, static_cast<std::uint32_t>(key.size()), value};
    }

    // Merges the side vector into the main one.
    void settle() {
        if (recent_.empty()) {
            return;
        }
        // The hash table is given back first: the sort needs room of its own.
        slots_.clear();
        slots_.shrink_to_fit();
        sortByKey(recent_);
        // The longer vector takes the shorter one in: after a first pass, when
        // nearly every key is new, the side vector becomes the main one with
        // little moved and nothing of its size allocated again.
        if (settled_.size() < recent_.size()) {
            settled_.swap(recent_);
        }
        const auto middle = static_cast<std::ptrdiff_t>(settled_.size());
        settled_.append(recent_.data(), recent_.size());
        std::inplace_merge(settled_.begin(), settled_.begin() + middle, settled_.end(), KeyLess{this});
        recent_.clear();
    }

    // Up to eight bytes of `key` from `depth` on as one big-endian number,
    // zeros past its end: numbers compare as the bytes do.
    static std::uint64_t wordAt(std::string_view key, std::size_t depth) {
        std::uint64_t word = 0;
        if (depth + 8 <= key.size()) {
            std::memcpy(&word, key.data() + depth, 8);
            return std::endian::native == std::endian::little ? __builtin_bswap64(word) : word;
        }
        const std::size_t end = std::min(key.size(), depth + 8);
        for (std::size_t i = depth; i < end; ++i) {
            word |= std::uint64_t{static_cast<unsigned char>(key[i])} << (8 * (depth + 7 - i));
        }
        return word;
    }

    // Sorts entries by key eight bytes at a time: a run is ordered by one word
    // of its keys, and only the keys that tie on it go on to the next word.
    // Record ids of one file share their first few dozen bytes; compared whole,
    // every comparison of a sort would read them again.
    void sortByKey(PagedArray<Entry>& entries) const {
        struct Place {
            std::uint64_t word = 0;
            // The bytes left of a key that ends in this word (0 to 8), or 9
            // when it goes on: of keys with the same word, the one that ends
            // sooner is the other's beginning, and comes first.
            std::uint32_t rest = 0;
            std::uint32_t index = 0;
            bool operator<(const Place& other) const {
                return word != other.word ? word < other.word : rest < other.rest;
            }
        };
        std::vector<Place> places(entries.size());
        for (std::size_t i = 0; i < places.size(); ++i) {
            places[i].index = static_cast<std::uint32_t>(i);
        }
        struct Run {
            std::size_t begin = 0;
            std::size_t end = 0;
            std::size_t depth = 0;
        };
        std::vector<Run> runs{{0, places.size(), 0}};
        while (!runs.empty()) {
            Run run = runs.back();
            runs.pop_back();
            // Words the whole run shares are passed over without a sort.
            while (true) {
                bool shared = true;
                for (std::size_t i = run.begin; i < run.end; ++i) {
                    const std::string_view key = keyOf(entries[places[i].index]);
                    places[i].word = wordAt(key, run.depth);
                    places[i].rest =
                        key.size() <= run.depth + 8 ? static_cast<std::uint32_t>(key.size() - run.depth) : 9;
                    shared = shared && places[i].rest == 9 && places[i].word == places[run.begin].word;
                }
                if (!shared) {
                    break;
                }
                run.depth += 8;
            }
            std::sort(places.begin() + static_cast<std::ptrdiff_t>(run.begin),
                      places.begin() + static_cast<std::ptrdiff_t>(run.end));
            for (std::size_t i = run.begin; i < run.end;) {
                std::size_t tie = i + 1;
                while (tie < run.end && places[tie].word == places[i].word && places[tie].rest == places[i].rest) {
                    ++tie;
                }
                // Only keys that go on can tie: two that end alike are the same key.
                if (tie - i > 1) {
                    runs.push_back({i, tie, run.depth + 8});
                }
                i = tie;
            }
        }
        // The entries move to their places in place, one cycle of the order at a time.
        for (std::size_t start = 0; start < places.size(); ++start) {
            if (places[start].index == start) {
                continue;
            }
            const Entry first = entries[start];
            std::size_t at = start;
            while (places[at].index != start) {
                const std::size_t from = places[at].index;
                entries[at] = entries[from];
                places[at].index = static_cast<std::uint32_t>(at);
                at = from;
            }
            entries[at] = first;
            places[at].index = static_cast<std::uint32_t>(at);
        }
    }

    PagedArray<char> pool_;      // every key's bytes, back to back
    PagedArray<Entry> settled_;  // sorted by key
    PagedArray<Entry> recent_;   // in the order they came
    // The hash table of recent_: a slot holds a tag and an entry's place plus one, or 0.
    PagedArray<std::uint32_t> slots_;
};

}  // namespace kestrovan
