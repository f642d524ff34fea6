#pragma once

// Rest: time spent away, banked as seconds of rest bonus.

#include "base/JsonFwd.h"
#include "core/Rules.h"

namespace kestrovan {

struct RestLedger {
    // Banked seconds; never negative, never infinite, never NaN.
    double balance = 0;

    RestLedger() = default;
    // Keeps `balance` when it is positive and finite, else starts at 0.
    explicit RestLedger(double balance);

    // Banks `awaySeconds` × restRate, up to restCapSeconds. Times that are not
    // positive and finite change nothing; whatever the rules, the balance stays
    // finite and within [0, cap].
    void accrue(double awaySeconds, const Rules& rules);

    // Spends one banked second; a fraction below one second is dropped and
    // gives false.
    bool consumeSecond();

    bool operator==(const RestLedger&) const = default;
};

// {"balance": number}, required; a value that is not positive and finite reads as 0.
void to_json(Json& json, const RestLedger& ledger);
void from_json(const Json& json, RestLedger& ledger);

}  // namespace kestrovan
