#pragma once

// Maps over a small, fixed set of keys (the cases of a game enumeration, the impact sources),
// held in one array with a bit per key. They keep std::map's interface and order (entries come
// out in key order) and make lookups, copies and comparisons a matter of a few instructions,
// which the engine does many times a second.

#include "core/Identifiers.h"

#include <array>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <utility>

namespace kestrovan {

/// How an IndexedMap places its keys: `count` positions, `position(key)` in [0, count) for every
/// key (count for a value outside the set), `keyAt(position)` back, both in key order.
template <class Index, class K>
concept KeyIndex = requires(const K& key, std::size_t position) {
    { Index::count } -> std::convertible_to<std::size_t>;
    { Index::position(key) } -> std::same_as<std::size_t>;
    { Index::keyAt(position) } -> std::same_as<K>;
};

template <class K, class V, class Index>
requires KeyIndex<Index, K>
class IndexedMap {
    static constexpr std::size_t slotCount = Index::count;
    static_assert(slotCount <= 64, "one bit per key in a 64-bit mask");

    using Mask = std::uint64_t;
    static constexpr Mask bit(std::size_t i) { return Mask{1} << i; }
    static constexpr std::size_t position(const K& key) { return Index::position(key); }

public:
    using key_type = K;
    using mapped_type = V;
    /// Entries are pairs of key and value; the key of an entry must not be changed.
    using value_type = std::pair<K, V>;
    using size_type = std::size_t;

    template <bool Const>
    class Iterator {
        using Owner = std::conditional_t<Const, const IndexedMap, IndexedMap>;

    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = IndexedMap::value_type;
        using difference_type = std::ptrdiff_t;
        using reference = std::conditional_t<Const, const value_type&, value_type&>;
        using pointer = std::conditional_t<Const, const value_type*, value_type*>;

        Iterator() = default;
        Iterator(Owner* owner, std::size_t index) : owner(owner), index(index) {}
        // A mutable iterator converts to a constant one.
        operator Iterator<true>() const { return Iterator<true>(owner, index); }

        reference operator*() const { return owner->entries[index]; }
        pointer operator->() const { return &owner->entries[index]; }
        Iterator& operator++() {
            index = owner->nextFrom(index + 1);
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(const Iterator& a, const Iterator& b) { return a.index == b.index; }

    private:
        Owner* owner = nullptr;
        std::size_t index = slotCount;
    };
    using iterator = Iterator<false>;
    using const_iterator = Iterator<true>;

    IndexedMap() : entries(blankEntries) {}
    /// Like std::map, the first of two entries with one key wins.
    IndexedMap(std::initializer_list<value_type> list) : IndexedMap() {
        for (const auto& [key, value] : list) {
            try_emplace(key, value);
        }
    }

    iterator begin() { return iterator(this, nextFrom(0)); }
    iterator end() { return iterator(this, slotCount); }
    const_iterator begin() const { return const_iterator(this, nextFrom(0)); }
    const_iterator end() const { return const_iterator(this, slotCount); }

    size_type size() const { return static_cast<size_type>(std::popcount(mask)); }
    bool empty() const { return mask == 0; }
    bool contains(const K& key) const { return position(key) < slotCount && (mask & bit(position(key))) != 0; }

    iterator find(const K& key) { return contains(key) ? iterator(this, position(key)) : end(); }
    const_iterator find(const K& key) const { return contains(key) ? const_iterator(this, position(key)) : end(); }

    V& at(const K& key) {
        if (!contains(key)) {
            throw std::out_of_range("no entry for this key");
        }
        return entries[position(key)].second;
    }
    const V& at(const K& key) const {
        if (!contains(key)) {
            throw std::out_of_range("no entry for this key");
        }
        return entries[position(key)].second;
    }

    /// The value of `key`, made with its default value when missing.
    V& operator[](const K& key) { return try_emplace(key).first->second; }

    template <class... Args>
    std::pair<iterator, bool> try_emplace(const K& key, Args&&... args) {
        const std::size_t i = checkedPosition(key);
        if ((mask & bit(i)) != 0) {
            return {iterator(this, i), false};
        }
        entries[i].second = V(std::forward<Args>(args)...);
        mask |= bit(i);
        return {iterator(this, i), true};
    }
    template <class Value>
    std::pair<iterator, bool> emplace(const K& key, Value&& value) {
        return try_emplace(key, std::forward<Value>(value));
    }

    size_type erase(const K& key) {
        if (!contains(key)) {
            return 0;
        }
        eraseAt(position(key));
        return 1;
    }
    void clear() {
        for (Mask m = mask; m != 0; m &= m - 1) {
            entries[static_cast<std::size_t>(std::countr_zero(m))].second = V();
        }
        mask = 0;
    }

    /// Removes the entries `predicate` holds for; returns how many.
    template <class Predicate>
    friend size_type erase_if(IndexedMap& map, Predicate predicate) {
        size_type removed = 0;
        for (Mask m = map.mask; m != 0; m &= m - 1) {
            const auto i = static_cast<std::size_t>(std::countr_zero(m));
            if (predicate(std::as_const(map.entries[i]))) {
                map.eraseAt(i);
                ++removed;
            }
        }
        return removed;
    }

    /// Equal when both hold the same keys with equal values.
    friend bool operator==(const IndexedMap& a, const IndexedMap& b) {
        if (a.mask != b.mask) {
            return false;
        }
        for (Mask m = a.mask; m != 0; m &= m - 1) {
            const auto i = static_cast<std::size_t>(std::countr_zero(m));
            if (!(a.entries[i].second == b.entries[i].second)) {
                return false;
            }
        }
        return true;
    }

private:
    std::size_t nextFrom(std::size_t i) const {
        const Mask rest = i < slotCount ? mask >> i : 0;
        return rest == 0 ? slotCount : i + static_cast<std::size_t>(std::countr_zero(rest));
    }
    void eraseAt(std::size_t i) {
        entries[i].second = V();
        mask &= ~bit(i);
    }
    static constexpr std::array<value_type, slotCount> blank() {
        return []<std::size_t... I>(std::index_sequence<I...>) {
            return std::array<value_type, slotCount>{value_type{Index::keyAt(I), V()}...};
        }
        (std::make_index_sequence<slotCount>{});
    }
    static std::size_t checkedPosition(const K& key) {
        if (position(key) >= slotCount) {
            throw std::out_of_range("key outside the keys of the map");
        }
        return position(key);
    }

    static constexpr std::array<value_type, slotCount> blankEntries = blank();

    // Every key has its entry; entries whose bit is clear hold the default value.
    std::array<value_type, slotCount> entries;
    Mask mask = 0;
};

/// The cases of an enumeration in declaration order.
template <GameEnum E>
struct EnumIndex {
    static constexpr std::size_t count = caseCount<E>();
    static constexpr std::size_t position(E key) {
        const auto value = static_cast<std::size_t>(key);
        return value < count ? value : count;
    }
    static constexpr E keyAt(std::size_t position) { return static_cast<E>(position); }
};

template <GameEnum K, class V>
using EnumMap = IndexedMap<K, V, EnumIndex<K>>;

}  // namespace kestrovan
