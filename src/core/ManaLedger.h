#pragma once

// Mana: the agents' output tokens of a day, turned into spirit seconds on a
// saturating curve and booked per agent.

#include "base/JsonFwd.h"
#include "core/Identifiers.h"
#include "core/IsoDate.h"
#include "core/Rules.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kestrovan {

// The spirit that an agent's mana awakens.
SpiritID spirit(Agent agent);

struct ManaLedger {
    // The day the day counters belong to, "YYYY-MM-DD" as the activity feed writes it.
    std::optional<std::string> day;
    // Highest output-token total seen for each agent on `day`.
    std::map<Agent, std::int64_t> outputToday;
    // Mana seconds the day's curve has reached so far.
    std::int64_t earnedToday = 0;
    // Unspent mana seconds per agent; only positive entries remain.
    std::map<Agent, std::int64_t> balance;
    // Latest time each agent was seen producing tokens.
    std::map<Agent, Date> lastTokensAt;

    // Feeds today's output-token totals per agent: grows the day's counters,
    // grants the new mana the curve allows and shares it among the agents
    // whose totals grew.
    void update(const std::map<Agent, std::int64_t>& totals, const std::map<Agent, Date>& lastTokensAt,
                const std::string& day, const Rules& rules);

    // The agents that pay one second for an active spirit, most recently
    // active first, at most `rules.maxActiveSpirits` of them.
    std::vector<Agent> consumeSecond(const Rules& rules);

    // The sum of the balance.
    std::int64_t total() const;

    // The most mana seconds the balance may hold under `rules`.
    static std::int64_t cap(const Rules& rules);

    // Shares `amount` whole units in proportion to the positive weights, by
    // largest remainder; equal remainders go to the agent earlier in Agent
    // order. Agents whose share is 0 are left out.
    static std::map<Agent, std::int64_t> split(std::int64_t amount, const std::map<Agent, std::int64_t>& weights);

    bool operator==(const ManaLedger&) const = default;
};

// Writes "day" (when present), "outputToday", "earnedToday", "balance" and
// "lastTokensAt". Reading is tolerant: unknown agents, malformed days and
// out-of-range numbers are dropped or repaired against the standard rules;
// only a value of the wrong type fails with JsonError.
void to_json(Json& json, const ManaLedger& ledger);
void from_json(const Json& json, ManaLedger& ledger);

}  // namespace kestrovan
