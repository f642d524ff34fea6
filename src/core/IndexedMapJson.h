#pragma once

// Counts keyed by an enumeration (EnumMap) as JSON, for the codecs that keep them.

#include "base/JsonCodec.h"
#include "core/IndexedMap.h"

#include <cstdint>

namespace kestrovan {

/// Counts keyed by an enumeration as a JSON object of integers, and back (strictly).
template <GameEnum K>
Json countsToJson(const EnumMap<K, std::int64_t>& counts) {
    return enumMapToJson(counts, [](std::int64_t count) { return Json(count); });
}

template <GameEnum K>
EnumMap<K, std::int64_t> readCounts(const Json& json) {
    return readEnumMap<EnumMap<K, std::int64_t>>(json, [](const Json& count) { return readInt64(count); });
}

}  // namespace kestrovan
