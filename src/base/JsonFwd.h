#pragma once

// The names a header needs to declare JSON reading and writing, without the
// JSON library itself: the Json type (incomplete here), JsonError, and the
// conversions of the closed enumerations. Code that builds, reads or converts
// Json values includes base/JsonCodec.h.

#include "base/Enum.h"

#include <nlohmann/json_fwd.hpp>

#include <stdexcept>

namespace kestrovan {

using Json = nlohmann::json;

class JsonError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An enumeration as the JSON string of its raw value; reading is strict
// (JsonError for anything else). Declared here so that no file converts an
// enumeration by its number for want of them; defined in base/JsonCodec.h.
template <GameEnum E>
void to_json(Json& json, E value);

template <GameEnum E>
void from_json(const Json& json, E& value);

}  // namespace kestrovan
