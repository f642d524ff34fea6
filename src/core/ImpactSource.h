#pragma once

// What a share of the damage or support of a run is credited to: the class,
// an upgrade, an evolution, a rune, a spirit, the hero's plain attack or the
// rune power. A source is written outside memory as its key text
// ("class.warrior", "upgrade.cleave", "basicAttack", ...).

#include "base/JsonFwd.h"
#include "core/Identifiers.h"
#include "core/IndexedMap.h"

#include <array>
#include <compare>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace kestrovan {

namespace impact {
/// The hero's plain attack.
struct BasicAttack {
    friend auto operator<=>(const BasicAttack&, const BasicAttack&) = default;
};
/// The rune power earned over all rebirths.
struct RunePower {
    friend auto operator<=>(const RunePower&, const RunePower&) = default;
};
}  // namespace impact

/// The other cases are told apart by the type of their identifier: a class, an
/// upgrade, an evolution, a rune or a spirit.
struct ImpactSource
    : std::variant<HeroClass, UpgradeID, EvolutionID, RuneID, SpiritID, impact::BasicAttack, impact::RunePower> {
    using variant::variant;

    static ImpactSource heroClass(HeroClass heroClass) { return ImpactSource(heroClass); }
    static ImpactSource upgrade(UpgradeID upgrade) { return ImpactSource(upgrade); }
    static ImpactSource evolution(EvolutionID evolution) { return ImpactSource(evolution); }
    static ImpactSource rune(RuneID rune) { return ImpactSource(rune); }
    static ImpactSource spirit(SpiritID spirit) { return ImpactSource(spirit); }
    static ImpactSource basicAttack() { return ImpactSource(impact::BasicAttack{}); }
    static ImpactSource runePower() { return ImpactSource(impact::RunePower{}); }

    /// The key text of the source.
    std::string encoded() const;

    /// The source whose key is `text`, or none.
    static std::optional<ImpactSource> fromEncoded(std::string_view text);

    /// Ordered so that sources can key maps in memory; the order carries no meaning.
    friend auto operator<=>(const ImpactSource&, const ImpactSource&) = default;
};

namespace impact {

using Cases = ImpactSource::variant;
inline constexpr std::size_t caseTotal = std::variant_size_v<Cases>;

template <std::size_t C>
using Payload = std::variant_alternative_t<C, Cases>;

/// How many sources case C holds: one per identifier, or one.
template <std::size_t C>
constexpr std::size_t width() {
    if constexpr (std::is_enum_v<Payload<C>>) {
        return caseCount<Payload<C>>();
    } else {
        return 1;
    }
}

/// Where each case's positions begin; the last entry is the total.
inline constexpr auto starts = []<std::size_t... C>(std::index_sequence<C...>) {
    std::array<std::size_t, caseTotal + 1> result{};
    std::size_t next = 0;
    ((result[C] = next, next += width<C>()), ...);
    result[caseTotal] = next;
    return result;
}
(std::make_index_sequence<caseTotal>{});

template <std::size_t C>
constexpr ImpactSource sourceAt(std::size_t position) {
    if constexpr (C + 1 < caseTotal) {
        if (position >= starts[C + 1]) {
            return sourceAt<C + 1>(position);
        }
    }
    if constexpr (std::is_enum_v<Payload<C>>) {
        return ImpactSource(std::in_place_index<C>, static_cast<Payload<C>>(position - starts[C]));
    } else {
        return ImpactSource(std::in_place_index<C>);
    }
}

}  // namespace impact

/// Every source in the order of ImpactSource's comparison: by case, then by identifier.
struct ImpactIndex {
    static constexpr std::size_t count = impact::starts[impact::caseTotal];

    static constexpr std::size_t position(const ImpactSource& source) {
        return std::visit(
            [](const auto& payload) -> std::size_t {
                using T = std::decay_t<decltype(payload)>;
                constexpr std::size_t start = impact::starts[impact::Cases(std::in_place_type<T>).index()];
                if constexpr (std::is_enum_v<T>) {
                    const auto value = static_cast<std::size_t>(payload);
                    return value < caseCount<T>() ? start + value : count;
                } else {
                    return start;
                }
            },
            static_cast<const impact::Cases&>(source));
    }
    static constexpr ImpactSource keyAt(std::size_t position) { return impact::sourceAt<0>(position); }
};

/// Amounts by source: the damage or support of a run.
using ImpactMap = IndexedMap<ImpactSource, double, ImpactIndex>;

// JSON: a string holding the key. Any other string fails with
// "Unknown impact source " followed by the string.
Json toJson(const ImpactSource& source);
ImpactSource readImpactSource(const Json& json);

// A map keyed by sources as a JSON object keyed by their keys, holding numbers.
Json toJson(const ImpactMap& map);
ImpactMap readImpactMap(const Json& json);

}  // namespace kestrovan
