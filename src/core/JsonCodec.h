#pragma once

// Strict reading and careful writing of the JSON documents the game keeps.
//
// Objects are ordered maps, so members always come out sorted by name. Reading
// is strict: a missing or null required member, a value of the wrong type, an
// integer with a fraction or out of range, an unknown enumeration name or an
// unknown map key makes the read fail with JsonError. An integral float such
// as 3.0 is accepted where an integer is expected. Writing a non-finite
// number fails with JsonError; JSON has no place for it.

#include "core/Identifiers.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kestrovan {

using Json = nlohmann::json;

class JsonError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The member `key` of the object `object`; throws when `object` is not an
// object or the member is missing or null.
const Json& requiredMember(const Json& object, std::string_view key);

// The member `key`, or nullptr when it is missing or null; throws when
// `object` is not an object.
const Json* optionalMember(const Json& object, std::string_view key);

std::int64_t readInt64(const Json& value);
int readInt(const Json& value);
std::uint32_t readUInt32(const Json& value);
std::uint64_t readUInt64(const Json& value);
double readDouble(const Json& value);
bool readBool(const Json& value);
std::string readString(const Json& value);

// A finite double as JSON; throws JsonError for NaN and infinities.
Json writeDouble(double value);

template <GameEnum E>
E readEnum(const Json& value) {
    if (!value.is_string()) {
        throw JsonError(std::string("expected a name of ") + std::string(EnumInfo<E>::typeName));
    }
    const auto& text = value.get_ref<const std::string&>();
    if (auto found = enumFromRaw<E>(text)) {
        return *found;
    }
    throw JsonError("unknown " + std::string(EnumInfo<E>::typeName) + " \"" + text + "\"");
}

template <GameEnum E>
void to_json(Json& json, E value) {
    json = std::string(rawValue(value));
}

template <GameEnum E>
void from_json(const Json& json, E& value) {
    value = readEnum<E>(json);
}

// A map keyed by an enumeration (std::map or EnumMap) as a JSON object keyed by raw values.
template <class Map, class Encode>
    requires GameEnum<typename Map::key_type>
Json enumMapToJson(const Map& map, Encode encodeValue) {
    Json object = Json::object();
    for (const auto& [key, value] : map) {
        object[std::string(rawValue(key))] = encodeValue(value);
    }
    return object;
}

template <class Map, class Decode>
    requires GameEnum<typename Map::key_type>
Map readEnumMap(const Json& object, Decode decodeValue) {
    using K = typename Map::key_type;
    if (!object.is_object()) {
        throw JsonError("expected an object keyed by " + std::string(EnumInfo<K>::typeName));
    }
    Map map;
    for (const auto& [name, value] : object.items()) {
        auto key = enumFromRaw<K>(name);
        if (!key) {
            throw JsonError("unknown " + std::string(EnumInfo<K>::typeName) + " key \"" + name + "\"");
        }
        map.emplace(*key, decodeValue(value));
    }
    return map;
}

template <GameEnum K, class V, class Decode>
std::map<K, V> enumMapFromJson(const Json& object, Decode decodeValue) {
    return readEnumMap<std::map<K, V>>(object, decodeValue);
}

// A set of enumeration cases as an array of raw values.
template <GameEnum E>
Json enumSetToJson(const std::set<E>& set) {
    Json array = Json::array();
    for (E value : set) {
        array.push_back(std::string(rawValue(value)));
    }
    return array;
}

template <GameEnum E>
std::set<E> enumSetFromJson(const Json& array) {
    if (!array.is_array()) {
        throw JsonError("expected an array of " + std::string(EnumInfo<E>::typeName));
    }
    std::set<E> set;
    for (const auto& value : array) {
        set.insert(readEnum<E>(value));
    }
    return set;
}

}  // namespace kestrovan
