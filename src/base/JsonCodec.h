#pragma once

// Strict reading and careful writing of the JSON documents the game keeps.
//
// Objects are ordered maps, so members always come out sorted by name. Reading
// is strict: a missing or null required member, a value of the wrong type, an
// integer with a fraction or out of range, an unknown enumeration name or an
// unknown map key makes the read fail with JsonError. An integral float such
// as 3.0 is accepted where an integer is expected. Writing a non-finite
// number fails with JsonError; JSON has no place for it.

#include "base/Enum.h"
#include "base/JsonFwd.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kestrovan {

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

// The JSON document `text`, parsed as Json::parse parses it (one value, nothing
// but white space after it), in the same pass refusing arrays and objects
// nested deeper than `maxDepth`. A discarded value when `text` is not JSON or
// nests too deeply.
Json parseWithinDepth(std::string_view text, int maxDepth);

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
requires GameEnum<typename Map::key_type> Json enumMapToJson(const Map& map, Encode encodeValue) {
    Json object = Json::object();
    for (const auto& [key, value] : map) {
        object[std::string(rawValue(key))] = encodeValue(value);
    }
    return object;
}

template <class Map, class Decode>
requires GameEnum<typename Map::key_type> Map readEnumMap(const Json& object, Decode decodeValue) {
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

// An array read element by element with `read`; `what` names the elements when
// `json` is not an array.
template <class T, class Read>
std::vector<T> readArray(const Json& json, std::string_view what, Read read) {
    if (!json.is_array()) {
        throw JsonError("expected an array of " + std::string(what));
    }
    std::vector<T> values;
    values.reserve(json.size());
    for (const Json& element : json) {
        values.push_back(read(element));
    }
    return values;
}

// An array of `write(value)` for each value, in order.
template <class Values, class Write>
Json writeArray(const Values& values, Write write) {
    Json array = Json::array();
    for (const auto& value : values) {
        array.push_back(write(value));
    }
    return array;
}

// Enumeration cases (a std::vector or std::set of them) as an array of raw values.
template <class Cases>
requires GameEnum<typename Cases::value_type> Json enumListToJson(const Cases& cases) {
    return writeArray(cases, [](auto value) { return std::string(rawValue(value)); });
}

template <GameEnum E>
std::vector<E> readEnumList(const Json& array) {
    return readArray<E>(array, EnumInfo<E>::typeName, readEnum<E>);
}

template <GameEnum E>
std::set<E> enumSetFromJson(const Json& array) {
    const std::vector<E> cases = readEnumList<E>(array);
    return {cases.begin(), cases.end()};
}

// An optional member: written only when the value is present (with `write`, or
// as nlohmann converts it), read as none when missing or null.
template <class T, class Write>
void writeOptional(Json& object, const char* key, const std::optional<T>& value, Write write) {
    if (value) {
        object[key] = write(*value);
    }
}

template <class T>
void writeOptional(Json& object, const char* key, const std::optional<T>& value) {
    if (value) {
        object[key] = *value;
    }
}

template <class T, class Read>
std::optional<T> readOptional(const Json& object, const char* key, Read read) {
    if (const Json* member = optionalMember(object, key)) {
        return read(*member);
    }
    return std::nullopt;
}

}  // namespace kestrovan
