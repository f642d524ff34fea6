/*
 * Banks time away as seconds of rest and gives them back one whole second at a time. The balance
 * is a public field, so accruing and spending both check it again instead of relying on the
 * constructor.
 */
#include "core/RestLedger.h"

#include "base/JsonCodec.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrovan {

namespace {

double cleaned(double balance) {
    return balance > 0 && std::isfinite(balance) ? balance : 0.0;
}

}  // namespace

RestLedger::RestLedger(double balance) : balance(cleaned(balance)) {}

void RestLedger::accrue(double awaySeconds, const Rules& rules) {
    if (!(awaySeconds > 0) || !std::isfinite(awaySeconds)) {
        return;
    }
    const double base = cleaned(balance);
    // A cap that is not a usable number holds nothing; an infinite one stops
    // at the largest finite value.
    double limit = rules.restCapSeconds >= 0 ? rules.restCapSeconds : 0.0;
    limit = std::min(limit, std::numeric_limits<double>::max());
    // At a rate of 0.25, 400 seconds away add 100. A product that overflows to infinity is cut to
    // the limit by the clamp below.
    double next = base + awaySeconds * rules.restRate;
    // std::clamp would pass a NaN through, so a NaN rate falls back to the old balance.
    if (std::isnan(next)) {
        next = base;
    }
    balance = std::clamp(next, 0.0, limit);
}

bool RestLedger::consumeSecond() {
    if (balance >= 1 && std::isfinite(balance)) {
        balance -= 1;
        return true;
    }
    balance = 0;
    return false;
}

void to_json(Json& json, const RestLedger& ledger) {
    json = Json::object();
    json["balance"] = writeDouble(ledger.balance);
}

void from_json(const Json& json, RestLedger& ledger) {
    ledger = RestLedger(readDouble(requiredMember(json, "balance")));
}

}  // namespace kestrovan
