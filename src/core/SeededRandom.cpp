#include "core/SeededRandom.h"

#include "base/JsonCodec.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace kestrovan {

std::int64_t SeededRandom::intBelow(std::int64_t n) {
    if (n < 1) {
        std::fputs("SeededRandom::intBelow needs a bound of at least 1\n", stderr);
        std::abort();
    }
    const double draw = next();
    return std::min(n - 1, static_cast<std::int64_t>(draw * static_cast<double>(n)));
}

void to_json(Json& json, const SeededRandom& random) {
    json = Json::object();
    json["state"] = random.state;
}

void from_json(const Json& json, SeededRandom& random) {
    random.state = readUInt32(requiredMember(json, "state"));
}

}  // namespace kestrovan
