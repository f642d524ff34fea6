#include "core/Choice.h"

#include "base/JsonCodec.h"

namespace kestrovan {

namespace {

constexpr std::string_view upgradePrefix = "upgrade";
constexpr std::string_view evolutionPrefix = "evolution";

}  // namespace

std::string encodeChoice(const Choice& choice) {
    return std::visit(
        [](const auto& option) {
            using T = std::decay_t<decltype(option)>;
            const std::string_view prefix = std::is_same_v<T, choice::Upgrade> ? upgradePrefix : evolutionPrefix;
            return std::string(prefix) + ":" + std::string(rawValue(option.id));
        },
        choice);
}

Choice decodeChoice(std::string_view text) {
    // Cut at ":" into at most two pieces, passing over empty pieces: leading separators are
    // skipped, the first piece ends at the next ":" and the rest (when not empty) is the second.
    const auto fail = [&text]() -> Choice { throw JsonError("Unknown offer option " + std::string(text)); };
    const std::size_t start = text.find_first_not_of(':');
    if (start == std::string_view::npos) return fail();
    const std::size_t cut = text.find(':', start);
    if (cut == std::string_view::npos || cut + 1 == text.size()) return fail();
    const std::string_view kind = text.substr(start, cut - start);
    const std::string_view name = text.substr(cut + 1);
    if (kind == upgradePrefix) {
        if (auto id = enumFromRaw<UpgradeID>(name)) return choice::Upgrade{*id};
    } else if (kind == evolutionPrefix) {
        if (auto id = enumFromRaw<EvolutionID>(name)) return choice::Evolution{*id};
    }
    return fail();
}

void to_json(Json& json, const Choice& choice) {
    json = encodeChoice(choice);
}

void from_json(const Json& json, Choice& choice) {
    choice = decodeChoice(readString(json));
}

}  // namespace kestrovan
