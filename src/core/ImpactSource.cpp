/*
 * Translates impact sources to key text and back, and builds the JSON forms on top of that.
 * Writing goes through encoded(), reading through fromEncoded(), so the prefixes in these two must
 * match. fromEncoded() reports unknown text as no value, and the JSON readers turn that into a
 * JsonError.
 */
#include "core/ImpactSource.h"

#include "base/JsonCodec.h"
#include "base/Overloaded.h"

namespace kestrovan {

namespace {

// E decides which variant alternative the result holds, so the caller's prefix check picks the
// kind of source.
template <GameEnum E>
std::optional<ImpactSource> sourceFromRaw(std::string_view raw) {
    if (auto found = enumFromRaw<E>(raw)) {
        return ImpactSource(*found);
    }
    return std::nullopt;
}

}  // namespace

std::string ImpactSource::encoded() const {
    // std::visit needs a lambda for every alternative, so a new kind of source fails to compile
    // here until it has a key; fromEncoded() gives no such warning.
    return std::visit(Overloaded{
                          [](HeroClass c) { return "class." + std::string(rawValue(c)); },
                          [](UpgradeID u) { return "upgrade." + std::string(rawValue(u)); },
                          [](EvolutionID e) { return "evolution." + std::string(rawValue(e)); },
                          [](RuneID r) { return "rune." + std::string(rawValue(r)); },
                          [](SpiritID s) { return "spirit." + std::string(rawValue(s)); },
                          [](impact::BasicAttack) { return std::string("basicAttack"); },
                          [](impact::RunePower) { return std::string("runePower"); },
                      },
                      *this);
}

std::optional<ImpactSource> ImpactSource::fromEncoded(std::string_view text) {
    // The two keys without a dot are matched first, since the split below rejects text that has
    // none.
    if (text == "basicAttack") {
        return basicAttack();
    }
    if (text == "runePower") {
        return runePower();
    }
    // Prefix and rest: leading dots are skipped, the prefix ends at the next
    // dot, and the rest is everything after that dot.
    const auto start = text.find_first_not_of('.');
    if (start == std::string_view::npos) {
        return std::nullopt;
    }
    const auto dot = text.find('.', start);
    if (dot == std::string_view::npos) {
        return std::nullopt;
    }
    // "upgrade.cleave" splits into "upgrade" and "cleave". Later dots stay in the rest, and
    // "class." is refused because its rest is empty.
    const std::string_view prefix = text.substr(start, dot - start);
    const std::string_view rest = text.substr(dot + 1);
    if (rest.empty()) {
        return std::nullopt;
    }
    if (prefix == "class") {
        return sourceFromRaw<HeroClass>(rest);
    }
    if (prefix == "upgrade") {
        return sourceFromRaw<UpgradeID>(rest);
    }
    if (prefix == "evolution") {
        return sourceFromRaw<EvolutionID>(rest);
    }
    if (prefix == "rune") {
        return sourceFromRaw<RuneID>(rest);
    }
    if (prefix == "spirit") {
        return sourceFromRaw<SpiritID>(rest);
    }
    return std::nullopt;
}

Json toJson(const ImpactSource& source) {
    return source.encoded();
}

ImpactSource readImpactSource(const Json& json) {
    const std::string text = readString(json);
    if (auto source = ImpactSource::fromEncoded(text)) {
        return *source;
    }
    throw JsonError("Unknown impact source " + text);
}

Json toJson(const ImpactMap& map) {
    // Starting from an object makes an empty map come out as {} and not null, which readImpactMap
    // would refuse.
    Json object = Json::object();
    for (const auto& [source, amount] : map) {
        object[source.encoded()] = writeDouble(amount);
    }
    return object;
}

ImpactMap readImpactMap(const Json& json) {
    if (!json.is_object()) {
        throw JsonError("expected an object keyed by impact sources");
    }
    ImpactMap map;
    for (const auto& [key, amount] : json.items()) {
        auto source = ImpactSource::fromEncoded(key);
        if (!source) {
            // One unknown key fails the whole read; no partial map is returned.
            throw JsonError("Unknown impact source " + key);
        }
        // Keys differing only in leading dots name the same source, and emplace keeps the one met
        // first.
        map.emplace(*source, readDouble(amount));
    }
    return map;
}

}  // namespace kestrovan
