#pragma once

#include <string>
#include <variant>

#include "base/JsonFwd.h"
#include "core/Identifiers.h"

namespace kestrovan {

namespace choice {
/// Raise this upgrade by one level.
struct Upgrade {
    UpgradeID id{};
    bool operator==(const Upgrade&) const = default;
};
/// Take this evolution.
struct Evolution {
    EvolutionID id{};
    bool operator==(const Evolution&) const = default;
};
}  // namespace choice

/// One option of a level-up offer.
struct Choice : std::variant<choice::Upgrade, choice::Evolution> {
    using variant::variant;
};

/// The stored form: "upgrade:" or "evolution:" followed by the identifier's raw value.
std::string encodeChoice(const Choice& choice);

/// Reads the stored form; anything that does not name a known upgrade or evolution throws
/// JsonError "Unknown offer option " followed by the text as read.
Choice decodeChoice(std::string_view text);

void to_json(Json& json, const Choice& choice);
void from_json(const Json& json, Choice& choice);

}  // namespace kestrovan
