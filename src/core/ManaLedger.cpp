/*
 * Turns the day's token totals into a stock of seconds per agent and spends it second by second.
 * update compares the totals with the day's counters, reads a saturating curve over their sum, and
 * books whatever is newly reached through split, as far as the cap leaves room. consumeSecond then
 * takes one second from each of the most recently active agents. The JSON functions save and
 * restore the same state, and reading uses split again to bring an oversized balance back under
 * the cap.
 */
#include "core/ManaLedger.h"

#include "base/JsonCodec.h"
#include "base/Saturating.h"

#include <algorithm>
#include <cmath>

namespace kestrovan {

namespace {

// A 128-bit product keeps weight × amount exact.
__extension__ typedef __int128 Wide;

// The sum of a map's values, or none when it leaves the int64 range.
std::optional<std::int64_t> checkedSum(const std::map<Agent, std::int64_t>& values) {
    std::int64_t sum = 0;
    for (const auto& [agent, value] : values) {
        if (__builtin_add_overflow(sum, value, &sum)) {
            return std::nullopt;
        }
    }
    return sum;
}

// The sum of a map's values, stopping at the ends of the int64 range.
std::int64_t saturatingSum(const std::map<Agent, std::int64_t>& values) {
    std::int64_t sum = 0;
    for (const auto& [agent, value] : values) {
        sum = saturatingAdd(sum, value);
    }
    return sum;
}

// Exactly four digits, "-", two digits, "-", two digits.
bool isDay(const std::string& text) {
    // Checks the shape alone, not whether the date exists. The fixed width with leading zeros is
    // what lets update compare days as plain text.
    if (text.size() != 10) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i == 4 || i == 7) {
            if (c != '-') {
                return false;
            }
        } else if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// An object keyed by text as a map keyed by Agent; keys that name no agent are
// dropped, and a missing member gives an empty map.
template <class V, class Decode>
std::map<Agent, V> byAgent(const Json* object, Decode decode) {
    std::map<Agent, V> map;
    if (object == nullptr) {
        return map;
    }
    if (!object->is_object()) {
        throw JsonError("expected an object keyed by Agent");
    }
    for (const auto& [name, value] : object->items()) {
        // Decoding comes before the name check, so a value of the wrong type throws even under a
        // name that is no agent.
        const V decoded = decode(value);
        if (const auto agent = enumFromRaw<Agent>(name)) {
            map.emplace(*agent, decoded);
        }
    }
    return map;
}

}  // namespace

SpiritID spirit(Agent agent) {
    switch (agent) {
        case Agent::claudeCode:
            return SpiritID::emberwisp;
        case Agent::codex:
            return SpiritID::knotling;
        case Agent::cursor:
            return SpiritID::shardpoint;
        case Agent::geminiCLI:
        // Two agents share this spirit, so the mapping cannot be inverted.
        case Agent::antigravity:
            return SpiritID::twinmote;
        case Agent::copilot:
            return SpiritID::wingmate;
        case Agent::kimi:
            return SpiritID::moonsliver;
        case Agent::windsurf:
            return SpiritID::driftsail;
        case Agent::openCode:
            return SpiritID::boxwick;
    }
    // Reached just for a value outside the listed cases.
    return SpiritID::emberwisp;
}

// Points become a whole number before they are multiplied: 10 points at 60 seconds each give 600.
// The result moves with the rules, so it is computed anew and not stored in the ledger.
std::int64_t ManaLedger::cap(const Rules& rules) {
    return saturatingMul(saturatingToInt64(rules.manaCap), rules.manaSecondsPerPoint);
}

std::int64_t ManaLedger::total() const {
    return saturatingSum(balance);
}

// Totals are cumulative for the day, not increments, so passing the same ones twice grants nothing
// the second time. The steps depend on their order: counters are reset before growth is measured,
// and the curve is read after the new totals are stored.
void ManaLedger::update(const std::map<Agent, std::int64_t>& totals, const std::map<Agent, Date>& activity,
                        const std::string& newDay, const Rules& rules) {
    // 1. Day: a later day starts new counters; an earlier one is adopted and keeps them.
    if (!day || newDay > *day) {
        outputToday.clear();
        earnedToday = 0;
    }
    day = newDay;

    // 2. Growth per agent.
    std::map<Agent, std::int64_t> growth;
    for (const auto& [agent, totalTokens] : totals) {
        const auto found = outputToday.find(agent);
        const std::int64_t previous = found == outputToday.end() ? 0 : found->second;
        // A total of 1500 after 1000 is a growth of 500; an equal or lower one is ignored, so the
        // counter never falls within a day.
        if (totalTokens > previous) {
            growth[agent] = saturatingSub(totalTokens, previous);
            outputToday[agent] = totalTokens;
        }
    }

    // 3. Activity times only move forward.
    for (const auto& [agent, date] : activity) {
        const auto found = lastTokensAt.find(agent);
        if (found == lastTokensAt.end() || date > found->second) {
            lastTokensAt[agent] = date;
        }
    }

    // 4. The day's curve.
    const std::int64_t capSeconds = cap(rules);
    // The curve runs over all agents together, so tokens split between two agents earn as much as
    // the same number from one. With a cap of 1000 seconds and a sum equal to manaTokenScale it
    // reaches floor(0.632 × 1000) = 632.
    const double tokens = static_cast<double>(saturatingSum(outputToday));
    const std::int64_t curve = saturatingToInt64(
        std::floor((1.0 - std::exp(-tokens / rules.manaTokenScale)) * static_cast<double>(capSeconds)));

    // 5. What the curve reached since the last update.
    const std::int64_t fresh = saturatingSub(curve, earnedToday);
    // Raised by the full curve even when the balance has no room, so mana that did not fit is
    // forfeited and not granted later. From 300 to 632 is 332 fresh seconds; with room for 200,
    // the other 132 are gone.
    earnedToday = std::max(earnedToday, curve);

    // 6. Only as much as the balance has room for.
    const std::int64_t room = saturatingSub(capSeconds, total());
    // Either side can be negative, for example when the cap in the rules has shrunk; the grant is
    // then 0 and existing balances stay as they are.
    const std::int64_t grant = std::min(std::max<std::int64_t>(room, 0), std::max<std::int64_t>(fresh, 0));

    // 7. Shared by growth.
    for (const auto& [agent, share] : split(grant, growth)) {
        // split leaves out zero shares, so this creates no empty entries.
        balance[agent] = saturatingAdd(balance[agent], share);
    }
}

std::vector<Agent> ManaLedger::consumeSecond(const Rules& rules) {
    std::vector<Agent> ranked;
    // Candidates are collected in allCases order, which the stable sort below keeps for agents
    // with equal times.
    for (const Agent agent : allCases<Agent>()) {
        const auto found = balance.find(agent);
        if (found != balance.end() && found->second > 0) {
            ranked.push_back(agent);
        }
    }
    // An empty optional compares less than any date, which puts agents without a recorded time
    // last.
    const auto lastSeen = [this](Agent agent) -> std::optional<Date> {
        const auto found = lastTokensAt.find(agent);
        return found == lastTokensAt.end() ? std::nullopt : std::optional<Date>(found->second);
    };
    // Later activity first; an agent never seen counts as the distant past.
    std::stable_sort(ranked.begin(), ranked.end(), [&](Agent a, Agent b) { return lastSeen(a) > lastSeen(b); });

    // A negative limit cast straight to size_t would become huge and let everyone through.
    const std::size_t limit = rules.maxActiveSpirits <= 0 ? 0 : static_cast<std::size_t>(rules.maxActiveSpirits);
    if (ranked.size() > limit) {
        ranked.resize(limit);
    }
    for (const Agent agent : ranked) {
        // Erasing at 0 keeps the balance free of spent entries. An agent paying its last second is
        // still in the returned list.
        if (--balance[agent] <= 0) {
            balance.erase(agent);
        }
    }
    return ranked;
}

std::map<Agent, std::int64_t> ManaLedger::split(std::int64_t amount, const std::map<Agent, std::int64_t>& weights) {
    std::map<Agent, std::int64_t> shares;
    if (amount < 1) {
        return shares;
    }
    std::map<Agent, std::int64_t> kept;
    for (const auto& [agent, weight] : weights) {
        if (weight > 0) {
            kept.emplace(agent, weight);
        }
    }
    // Halving all weights together roughly keeps their proportions until the sum fits in int64.
    // Two weights of 2^63 - 1 become 2^62 - 1 each after one round. Weights that reach 0 are
    // dropped, so the loop ends.
    while (!checkedSum(kept)) {
        for (auto it = kept.begin(); it != kept.end();) {
            it->second /= 2;
            it = it->second == 0 ? kept.erase(it) : std::next(it);
        }
    }
    const std::int64_t sum = *checkedSum(kept);
    if (sum < 1) {
        return shares;
    }

    struct Part {
        Agent agent;
        std::int64_t share;
        std::int64_t remainder;
    };
    std::vector<Part> parts;
    std::int64_t given = 0;
    for (const auto& [agent, weight] : kept) {
        // Rounds each share down and keeps what was cut off. Amount 5 with weights 3, 2, 2 gives
        // products 15, 10, 10 over 7: shares 2, 1, 1 and remainders 1, 3, 3.
        const Wide product = static_cast<Wide>(weight) * amount;
        const auto share = static_cast<std::int64_t>(product / sum);
        const auto remainder = static_cast<std::int64_t>(product - static_cast<Wide>(share) * sum);
        parts.push_back({agent, share, remainder});
        given += share;  // never more than amount
    }
    std::int64_t leftover = amount - given;
    // Map order is Agent order, so a stable sort breaks ties by it.
    std::stable_sort(parts.begin(), parts.end(),
                     [](const Part& a, const Part& b) { return a.remainder > b.remainder; });
    // One pass is enough, because the leftover is smaller than the number of parts. In the example
    // above 1 unit is left; the second and third agents tie, the second gets it, and the result is
    // 2, 2, 1.
    for (auto& part : parts) {
        if (leftover <= 0) {
            break;
        }
        ++part.share;
        --leftover;
    }
    for (const auto& part : parts) {
        if (part.share != 0) {
            shares.emplace(part.agent, part.share);
        }
    }
    return shares;
}

void to_json(Json& json, const ManaLedger& ledger) {
    const auto integer = [](std::int64_t value) { return Json(value); };
    json = Json::object();
    if (ledger.day) {
        json["day"] = *ledger.day;
    }
    json["outputToday"] = enumMapToJson(ledger.outputToday, integer);
    json["earnedToday"] = ledger.earnedToday;
    json["balance"] = enumMapToJson(ledger.balance, integer);
    json["lastTokensAt"] = enumMapToJson(ledger.lastTokensAt, [](Date date) { return dateToJson(date); });
}

void from_json(const Json& json, ManaLedger& ledger) {
    const std::int64_t capSeconds = ManaLedger::cap(Rules::standard());
    // Filled on the side and moved over at the end, so a read that throws leaves the caller's
    // ledger untouched.
    ManaLedger result;

    if (const Json* day = optionalMember(json, "day")) {
        std::string text = readString(*day);
        // A malformed day stays empty, and the next update then clears the loaded day counters.
        if (isDay(text)) {
            result.day = std::move(text);
        }
    }

    for (const auto& [agent, tokens] : byAgent<std::int64_t>(optionalMember(json, "outputToday"), readInt64)) {
        if (tokens >= 0) {
            result.outputToday.emplace(agent, tokens);
        }
    }

    if (const Json* earned = optionalMember(json, "earnedToday")) {
        // The inner max keeps the upper bound from falling below 0, since clamp requires ordered
        // bounds.
        result.earnedToday = std::clamp<std::int64_t>(readInt64(*earned), 0, std::max<std::int64_t>(capSeconds, 0));
    }

    for (const auto& [agent, seconds] : byAgent<std::int64_t>(optionalMember(json, "balance"), readInt64)) {
        if (seconds > 0) {
            result.balance.emplace(agent, seconds);
        }
    }
    const auto sum = checkedSum(result.balance);
    // No sum means it overflowed, which is also above the cap. With a cap of 1000, balances of
    // 1500 and 500 shrink to 750 and 250.
    if (!sum || *sum > capSeconds) {
        result.balance = ManaLedger::split(capSeconds, result.balance);
    }

    result.lastTokensAt = byAgent<Date>(optionalMember(json, "lastTokensAt"), readDate);
    ledger = std::move(result);
}

}  // namespace kestrovan
