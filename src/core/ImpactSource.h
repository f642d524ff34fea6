#pragma once

// What a share of the damage or support of a run is credited to: the class,
// an upgrade, an evolution, a rune, a spirit, the hero's plain attack or the
// rune power. A source is written outside memory as its key text
// ("class.warrior", "upgrade.cleave", "basicAttack", ...).

#include "core/Identifiers.h"
#include "core/JsonCodec.h"

#include <compare>
#include <map>
#include <optional>
#include <string>
#include <string_view>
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

// JSON: a string holding the key. Any other string fails with
// "Unknown impact source " followed by the string.
Json toJson(const ImpactSource& source);
ImpactSource readImpactSource(const Json& json);

// A map keyed by sources as a JSON object keyed by their keys, holding numbers.
Json toJson(const std::map<ImpactSource, double>& map);
std::map<ImpactSource, double> readImpactMap(const Json& json);

}  // namespace kestrovan
