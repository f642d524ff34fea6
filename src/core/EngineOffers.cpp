/*
 * Turns pending choices into offers of up to three options and applies the option picked.
 * drawOfferIfNeeded asks makeOffer for options, stores them in the run and reports them; choose
 * consumes the stored offer, spends one pending choice and draws the next. When nothing can be
 * offered, pending choices become gold instead. autoPick only selects an index, which goes through
 * the same choose as a manual pick. sanitizeOffer checks a stored offer against the current state
 * and drops it if it no longer fits.
 */
#include <algorithm>

#include "base/Saturating.h"
#include "core/Catalog.h"
#include "core/Engine.h"

namespace kestrovan {

namespace {

/// Pending choices turned into gold in one call at most; the rest wait for the next call, so a
/// damaged game with an absurd pending count cannot hold the program.
constexpr int maxSkipsPerCall = 1000;

// An upgrade absent from the map counts as level 0, so lookups never add entries.
std::int64_t levelOf(const RunState& run, UpgradeID id) {
    const auto found = run.upgradeLevels.find(id);
    return found == run.upgradeLevels.end() ? 0 : found->second;
}

}  // namespace

std::vector<UpgradeID> Engine::upgradeCandidates() const {
    const auto& run = state.run;
    const std::set<UpgradeID> consumed = consumedUpgrades();
    std::vector<UpgradeID> candidates;
    for (UpgradeID id : allCases<UpgradeID>()) {
        const auto owner = Catalog::owner(id);
        // An upgrade without an owner is open to every class; an owned one only to its own class.
        if (owner.has_value() && *owner != run.heroClass) {
            continue;
        }
        // Upgrades at the maximum level have nothing left to gain, and consumed ones must not come
        // back.
        if (levelOf(run, id) >= Catalog::maxLevel || consumed.contains(id)) {
            continue;
        }
        candidates.push_back(id);
    }
    return candidates;
}

std::vector<EvolutionID> Engine::availableEvolutions() const {
    const auto& run = state.run;
    const std::set<UpgradeID> consumed = consumedUpgrades();
    std::vector<EvolutionID> available;
    for (EvolutionID id : allCases<EvolutionID>()) {
        if (std::find(run.evolutions.begin(), run.evolutions.end(), id) != run.evolutions.end()) {
            continue;
        }
        const auto [first, second] = Catalog::recipe(id);
        if (consumed.contains(first) || consumed.contains(second)) {
            continue;
        }
        // Both ingredients must stand exactly at the maximum level; one level short on either side
        // keeps the evolution out.
        if (levelOf(run, first) == Catalog::maxLevel && levelOf(run, second) == Catalog::maxLevel) {
            available.push_back(id);
        }
    }
    return available;
}

// Evolutions fill the offer first, in declaration order and without a random draw; upgrades take
// the places left. With one evolution and five candidates, two upgrades are drawn. The offer is
// shorter than three when candidates run out, and empty when there is nothing at all.
std::vector<Choice> Engine::makeOffer() {
    std::vector<Choice> offer;
    for (EvolutionID id : availableEvolutions()) {
        if (offer.size() == 3) {
            break;
        }
        offer.push_back(choice::Evolution{id});
    }
    if (offer.size() <= 2) {
        std::vector<UpgradeID> candidates = upgradeCandidates();
        while (!candidates.empty()) {
            const std::int64_t i = state.offerRng.intBelow(static_cast<std::int64_t>(candidates.size()));
            offer.push_back(choice::Upgrade{candidates[static_cast<std::size_t>(i)]});
            // Removing the drawn candidate keeps the options distinct and shrinks the range of the
            // next draw.
            candidates.erase(candidates.begin() + i);
            if (offer.size() == 3) {
                break;
            }
        }
    }
    return offer;
}

void Engine::drawOfferIfNeeded(GameEvents& events) {
    auto& run = state.run;
    int skipped = 0;
    while (run.pendingChoices > 0 && !run.currentOffer.has_value()) {
        std::vector<Choice> offer = makeOffer();
        if (!offer.empty()) {
            // The run keeps its own copy, because the event takes the vector by move on the next
            // line. The pending choice is not spent until choose is called.
            run.currentOffer = offer;
            events.push_back(event::UpgradeOffered{std::move(offer)});
            break;
        }
        if (skipped == maxSkipsPerCall) {
            break;
        }
        ++skipped;
        // Spending the choice here is what moves the loop towards its end, since an empty offer
        // leaves currentOffer unset.
        run.pendingChoices -= 1;
        const double gold = rules.goldReward(run.stage) * 10 * currentStats().goldMultiplier;
        run.gold += gold;
        // goldEarned may be unset; the first credit then starts it from 0.
        run.goldEarned = run.goldEarned.value_or(0) + gold;
        events.push_back(event::UpgradeSkipped{gold});
    }
}

GameEvents Engine::chooseUpgrade(std::int64_t optionIndex) {
    return choose(optionIndex, false);
}

// An index outside the offer, or no offer at all, returns no events and changes nothing. Otherwise
// the pick is logged, applied and followed by the next offer, whose events join the returned list.
GameEvents Engine::choose(std::int64_t optionIndex, bool automatic) {
    auto& run = state.run;
    // 1.
    if (!run.currentOffer.has_value() || optionIndex < 0 ||
        optionIndex >= static_cast<std::int64_t>(run.currentOffer->size())) {
        return {};
    }
    // 2.
    const Choice option = (*run.currentOffer)[static_cast<std::size_t>(optionIndex)];
    // Logged before the offer is cleared, so the decision keeps every option that was shown, not
    // just the one taken.
    run.decisions.push_back(Decision{*run.currentOffer, optionIndex, run.level, run.ticks, automatic});
    GameEvents events;
    // The pick changes what the effects depend on, so effects marked as current by a running tick
    // must be checked again.
    trustEffects(false);
    if (const auto* evolution = std::get_if<choice::Evolution>(&option)) {
        // 3.
        run.evolutions.push_back(evolution->id);
        state.grimoire.insert("evolution-" + std::string(rawValue(evolution->id)));
        events.push_back(event::Evolved{evolution->id});
        checkAchievements(events);
    } else {
        // 4.
        const UpgradeID id = std::get<choice::Upgrade>(option).id;
        const std::int64_t level = saturatingAdd(levelOf(run, id), 1);
        run.upgradeLevels[id] = level;
        events.push_back(event::UpgradeChosen{id, level});
    }
    // 5.
    run.currentOffer.reset();
    // The offer has to be cleared by now: drawOfferIfNeeded does nothing while one is still
    // stored.
    run.pendingChoices -= 1;
    drawOfferIfNeeded(events);
    return events;
}

std::int64_t Engine::autoPick(const std::vector<Choice>& offer) const {
    // 1, 2.
    if (offer.empty()) {
        // Index 0 is out of range for an empty offer, so choose would reject it.
        return 0;
    }
    for (std::size_t i = 0; i < offer.size(); ++i) {
        if (std::holds_alternative<choice::Evolution>(offer[i])) {
            return static_cast<std::int64_t>(i);
        }
    }
    // 3. The profile's filter, or every option when it keeps none.
    const AutoChooseProfile profile = state.preferences.autoChooseProfile;
    const auto keeps = [profile](UpgradeID id) {
        switch (profile) {
            case AutoChooseProfile::attack:
                return Catalog::tag(id) == UpgradeTag::attack;
            case AutoChooseProfile::defense:
                return Catalog::tag(id) == UpgradeTag::defense;
            case AutoChooseProfile::economy:
                return Catalog::tag(id) == UpgradeTag::economy;
            case AutoChooseProfile::classFirst:
                return Catalog::owner(id).has_value();
        }
        return false;
    };
    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < offer.size(); ++i) {
        // Every option is an upgrade here, because the loop above has returned on any evolution;
        // otherwise std::get would throw.
        if (keeps(std::get<choice::Upgrade>(offer[i]).id)) {
            kept.push_back(i);
        }
    }
    if (kept.empty()) {
        for (std::size_t i = 0; i < offer.size(); ++i) {
            kept.push_back(i);
        }
    }
    // 4. The highest current level; the earliest on a tie.
    std::size_t best = kept.front();
    std::int64_t bestLevel = levelOf(state.run, std::get<choice::Upgrade>(offer[best]).id);
    for (std::size_t i : kept) {
        const std::int64_t level = levelOf(state.run, std::get<choice::Upgrade>(offer[i]).id);
        // Strictly greater keeps the earliest on a tie: levels 2, 4 and 4 select the second
        // option.
        if (level > bestLevel) {
            best = i;
            bestLevel = level;
        }
    }
    return static_cast<std::int64_t>(best);
}

void Engine::sanitizeOffer() {
    auto& run = state.run;
    // The raw count is kept for the test below; a negative one is stored as 0 but also invalidates
    // the offer.
    const std::int64_t pending = run.pendingChoices;
    run.pendingChoices = std::max<std::int64_t>(pending, 0);
    if (!run.currentOffer.has_value()) {
        return;
    }
    bool keep = !run.currentOffer->empty() && pending > 0;
    if (keep) {
        const std::vector<EvolutionID> evolutions = availableEvolutions();
        const std::vector<UpgradeID> candidates = upgradeCandidates();
        for (const Choice& option : *run.currentOffer) {
            if (const auto* evolution = std::get_if<choice::Evolution>(&option)) {
                keep = keep && std::find(evolutions.begin(), evolutions.end(), evolution->id) != evolutions.end();
            } else {
                const UpgradeID id = std::get<choice::Upgrade>(option).id;
                keep = keep && std::find(candidates.begin(), candidates.end(), id) != candidates.end();
            }
        }
    }
    if (!keep) {
        // One option that no longer fits discards the whole offer. With choices still pending,
        // drawOfferIfNeeded then draws a fresh one.
        run.currentOffer.reset();
    }
}

}  // namespace kestrovan
