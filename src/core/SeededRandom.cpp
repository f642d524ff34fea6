/*
 * Turns the generator's draws into bounded whole numbers and stores its state as a JSON object, so
 * that a loaded game continues the same sequence.
 */
#include "core/SeededRandom.h"

#include "base/Fatal.h"
#include "base/JsonCodec.h"

#include <algorithm>

namespace kestrovan {

std::int64_t SeededRandom::intBelow(std::int64_t n) {
    if (n < 1) {
        fatal("SeededRandom::intBelow needs a bound of at least 1");
    }
    const double draw = next();
    // Truncation rounds down: a draw of 0.75 with n = 10 gives 7.5 and so 7.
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
