#pragma once

// Closed enumerations that are written outside memory (files, settings keys,
// text keys) by the raw value of each case, which is exactly the case name.
// A module declares the table of its enumeration with KESTROVAN_ENUM_INFO.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <type_traits>

namespace kestrovan {

// The raw-value table of each enumeration, in declaration order. `listable`
// says whether the list of all cases is part of the enumeration's interface.
template <class E>
struct EnumInfo;

#define KESTROVAN_ENUM_INFO(Type, Listable, ...)            \
    template <>                                             \
    struct EnumInfo<Type> {                                 \
        static constexpr std::string_view typeName = #Type; \
        static constexpr std::array names{__VA_ARGS__};     \
        static constexpr bool listable = Listable;          \
    }

template <class E>
concept GameEnum = std::is_enum_v<E> && requires {
    EnumInfo<E>::names;
};

template <GameEnum E>
constexpr std::size_t caseCount() {
    return EnumInfo<E>::names.size();
}

// The case name; empty for a value outside the enumeration (never produced by the game).
template <GameEnum E>
constexpr std::string_view rawValue(E value) {
    const auto position = static_cast<std::size_t>(value);
    return position < caseCount<E>() ? EnumInfo<E>::names[position] : std::string_view{};
}

// The case whose raw value equals `text` exactly (case-sensitive), or none.
template <GameEnum E>
constexpr std::optional<E> enumFromRaw(std::string_view text) {
    for (std::size_t i = 0; i < caseCount<E>(); ++i) {
        if (EnumInfo<E>::names[i] == text) {
            return static_cast<E>(i);
        }
    }
    return std::nullopt;
}

// Every case in declaration order.
template <GameEnum E>
requires(EnumInfo<E>::listable) constexpr std::array<E, caseCount<E>()> allCases() {
    std::array<E, caseCount<E>()> cases{};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        cases[i] = static_cast<E>(i);
    }
    return cases;
}

}  // namespace kestrovan
