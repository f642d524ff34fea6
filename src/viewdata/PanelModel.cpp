/*
 * Shapes game values into the texts, fractions, flags and records the panel shows. Callers pass in
 * snapshots or plain values, and the overloads that take a snapshot only unpack it for the general
 * ones. Larger results are built from smaller functions here: gear texts use `number`, mana points
 * go through `manaUnit`, the hover card asks `keptUpgrades`, and the tab dots ask `spiritsDot`.
 * Out-of-range input is mostly limited or replaced at the point of use, so that a bad value still
 * gives something that can be drawn.
 */
#include "viewdata/PanelModel.h"

#include "base/Saturating.h"
#include "core/Catalog.h"
#include "text/GameText.h"
#include "text/UIText.h"
#include "viewdata/IcuText.h"

#include <fmt/format.h>
#include <unicode/locid.h>
#include <unicode/measfmt.h>
#include <unicode/measunit.h>
#include <unicode/measure.h>
#include <unicode/numberformatter.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace kestrovan::PanelModel {

namespace {

namespace Key = UIText::Key;
using A = TextArgument;

// `value` limited to 0...1; not a number gives 0.
double unitInterval(double value) {
    // The test for not-a-number must come first: its comparisons are all false, so clamp would
    // hand it back unchanged.
    return std::isnan(value) ? 0 : std::clamp(value, 0.0, 1.0);
}

// The seconds behind one mana point. The full bar, the total and the day's earnings all take the
// unit from here, so they stay consistent.
std::int64_t manaUnit(const Rules& rules) {
    // Validated rules never hold less than 1; a division by 0 is never risked.
    return std::max<std::int64_t>(rules.manaSecondsPerPoint, 1);
}

}  // namespace

std::string number(double value, const Locale& locale) {
    if (!std::isfinite(value) || value < 0) {
        value = 0;
    }
    UErrorCode status = U_ZERO_ERROR;
    if (value < 1'000'000) {
        // The cast drops the fraction, so 999,999.9 shows as 999,999 and is not rounded up to a
        // million. The limit above also keeps the value well inside the integer's range.
        const auto whole = static_cast<std::int64_t>(value);  // 0 <= value < 1e6
        const auto formatted = icu::number::NumberFormatter::withLocale(icuLocale(locale))
                                   .precision(icu::number::Precision::integer())
                                   .formatInt(whole, status);
        icu::UnicodeString text = formatted.toString(status);
        // ICU reports errors through `status` instead of throwing, and one check covers both calls
        // because they share it. On failure the plain digits are shown without grouping.
        return U_SUCCESS(status) ? utf8(text) : fmt::format("{}", whole);
    }
    // Three significant digits turn 2,345,678 into "2.35M" in English, and a minimum of one lets
    // 1,000,000 show as "1M" without trailing zeros.
    const auto formatted = icu::number::NumberFormatter::withLocale(icuLocale(locale))
                               .notation(icu::number::Notation::compactShort())
                               .precision(icu::number::Precision::minMaxSignificantDigits(1, 3))
                               .formatDouble(value, status);
    icu::UnicodeString text = formatted.toString(status);
    return U_SUCCESS(status) ? utf8(text) : fmt::format("{:.3g}", value);
}

std::string restText(double seconds, const Locale& locale) {
    const double minutes = std::isfinite(seconds) && seconds > 0 ? seconds / 60 : 0;
    // Far beyond any banked rest, but kept in range before the cast.
    const std::int64_t m = saturatingToInt64(std::min(minutes, 1e15));

    UErrorCode status = U_ZERO_ERROR;
    icu::MeasureFormat format(icuLocale(locale), UMEASFMT_WIDTH_SHORT, status);
    icu::UnicodeString text;
    icu::FieldPosition position(icu::FieldPosition::DONT_CARE);
    if (U_SUCCESS(status)) {
        if (m < 60) {
            // Measure takes ownership of the unit that createMinute allocates, so nothing is
            // deleted here. Creating the unit can fail, which is why `status` is checked again
            // before formatting.
            const icu::Measure measures[] = {
                icu::Measure(icu::Formattable(m), icu::MeasureUnit::createMinute(status), status)};
            if (U_SUCCESS(status)) {
                format.formatMeasures(measures, 1, text, position, status);
            }
        } else if (m % 60 == 0) {
            // Only the hours are passed for a value such as 120 minutes, so the text has no zero
            // minutes at its end.
            const icu::Measure measures[] = {
                icu::Measure(icu::Formattable(m / 60), icu::MeasureUnit::createHour(status), status)};
            if (U_SUCCESS(status)) {
                format.formatMeasures(measures, 1, text, position, status);
            }
        } else {
            // 135 minutes become the pair 2 hours and 15 minutes, which ICU joins in the way of
            // the locale.
            const icu::Measure measures[] = {
                icu::Measure(icu::Formattable(m / 60), icu::MeasureUnit::createHour(status), status),
                icu::Measure(icu::Formattable(m % 60), icu::MeasureUnit::createMinute(status), status)};
            if (U_SUCCESS(status)) {
                format.formatMeasures(measures, 2, text, position, status);
            }
        }
    }
    // Reached with an error from any step above or with no text written. The fallback stays in
    // minutes even beyond an hour, so 90 minutes give "90m".
    if (U_FAILURE(status) || text.isEmpty()) {
        return fmt::format("{}m", m);
    }
    return utf8(text);
}

ManaLine manaSummary(const std::map<Agent, std::int64_t>& balance, const std::map<Agent, AgentStatus>&,
                     const Rules& rules) {
    // A vector keeps the order in which spirits are first met while walking the agents; a map
    // would sort them by its key instead.
    std::vector<std::pair<SpiritID, std::int64_t>> entries;
    for (const Agent agent : allCases<Agent>()) {
        const auto found = balance.find(agent);
        // Agents without an entry and those at 0 or below are skipped, so each entry made here
        // starts with positive seconds.
        if (found == balance.end() || found->second <= 0) {
            continue;
        }
        const SpiritID id = spirit(agent);
        const auto entry = std::find_if(entries.begin(), entries.end(), [id](const auto& e) { return e.first == id; });
        if (entry == entries.end()) {
            entries.emplace_back(id, found->second);
        } else {
            // Two agents of one spirit with 600 and 300 seconds end as one entry of 900.
            entry->second = saturatingAdd(entry->second, found->second);
        }
    }

    const double cap = rules.manaCap;
    const std::int64_t unit = manaUnit(rules);
    // The cap is in points and the balances in seconds, so it is converted before comparing. With
    // a cap of 100 and 60 seconds per point, a full bar is 6000 seconds.
    const double full = cap * static_cast<double>(unit);
    const Locale locale = Locale::current();
    ManaLine line;
    std::int64_t sum = 0;
    for (const auto& [id, seconds] : entries) {
        sum = saturatingAdd(sum, seconds);
        ManaLine::Spirit entry;
        entry.spirit = id;
        // Each spirit is measured against the full cap, not against the sum of all spirits: 1500
        // of 6000 seconds give 0.25. Without a positive cap, a spirit that holds mana shows a full
        // bar.
        entry.fraction = full > 0 ? std::min(static_cast<double>(seconds) / full, 1.0) : 1.0;
        // Entries are above 0, so the second text covers 1 to 59 seconds and the first never shows
        // 0 minutes.
        entry.text = seconds >= 60
                         ? UIText::text(Key::battleManaMinutes,
                                        textArguments(A::text(GameText::name(id)), A::count(seconds / 60)), locale)
                         : UIText::text(Key::battleManaUnderMinute, textArguments(A::text(GameText::name(id))), locale);
        line.spirits.push_back(std::move(entry));
    }
    const std::int64_t capWhole = saturatingToInt64(cap);
    // The seconds are added before dividing, so remainders of different spirits count together: 90
    // and 90 seconds at 60 per point give 3 points, where dividing each first would give 2. The
    // shown total stops at the cap, although the sum may be higher.
    line.total = UIText::text(Key::battleMana,
                              textArguments(A::count(std::min(sum / unit, capWhole)), A::count(capWhole)), locale);
    return line;
}

std::optional<ManaLine> manaLine(const std::map<Agent, std::int64_t>& balance,
                                 const std::map<Agent, AgentStatus>& statuses, const Rules& rules) {
    ManaLine line = manaSummary(balance, statuses, rules);
    const bool connected = std::any_of(statuses.begin(), statuses.end(), [](const auto& entry) {
        return std::holds_alternative<agent_status::Connected>(entry.second);
    });
    // A connected agent without mana still gets the line, with a total of 0 and no spirit entries.
    if (connected || !line.spirits.empty()) {
        return line;
    }
    return std::nullopt;
}

std::optional<ManaLine> manaLine(const Snapshot& snapshot) {
    return manaLine(snapshot.manaSeconds, snapshot.agentStatuses, Rules::standard());
}

std::int64_t earnedToday(const ManaLedger& ledger, const std::string& today, const Rules& rules) {
    // The ledger's count belongs to the day stored with it, so it is used only when that day
    // matches. The division drops a point that is not complete yet.
    if (ledger.day && *ledger.day == today) {
        return ledger.earnedToday / manaUnit(rules);
    }
    return 0;
}

std::string earnedText(std::int64_t earned, const Rules& rules) {
    return UIText::text(Key::spiritsEarnedToday,
                        textArguments(A::count(earned), A::count(saturatingToInt64(rules.manaCap))), Locale::current());
}

double healthFraction(double health, double max) {
    // Written as a negation so that a maximum that is not a number also ends here, as it would
    // pass a test for `max <= 0`.
    if (!(max > 0)) {
        return 0;
    }
    return unitInterval(health / max);
}

HealthLevel healthLevel(double fraction) {
    // Both limits are strict: exactly 0.5 is low and exactly 0.25 is critical. A fraction that is
    // not a number fails both tests and ends as critical.
    if (fraction > 0.5) {
        return HealthLevel::good;
    }
    if (fraction > 0.25) {
        return HealthLevel::low;
    }
    return HealthLevel::critical;
}

double xpFraction(std::int64_t level, double xp) {
    const double need = Rules::standard().xpToNextLevel(level);
    // Guards the division below against a need of 0, below 0 or not a number.
    if (!(need > 0)) {
        return 0;
    }
    return unitInterval(xp / need);
}

std::int64_t waveNumber(std::int64_t wave) {
    // Wave 0 shows as 1. The saturating addition keeps the largest integer from overflowing before
    // the minimum is taken.
    return std::min(saturatingAdd(wave, 1), Rules::standard().wavesPerStage);
}

std::array<bool, 5> pips(std::int64_t level) {
    std::array<bool, 5> lights{};
    for (std::size_t i = 0; i < lights.size(); ++i) {
        // The index is cast to the signed type so that a negative level lights nothing; a level
        // above 5 simply lights all five.
        lights[i] = static_cast<std::int64_t>(i) < level;
    }
    return lights;
}

std::int64_t waiting(std::int64_t pendingChoices) {
    // One pending choice is the one on offer, so 1 gives 0 and 3 gives 2.
    return pendingChoices > 1 ? pendingChoices - 1 : 0;
}

std::string bonusText(Slot slot, double power) {
    const Rules& rules = Rules::standard();
    const Locale locale = Locale::current();
    switch (slot) {
        case Slot::weapon:
            return UIText::text(Key::gearAttack, textArguments(A::text(number(power * rules.weaponAttack, locale))),
                                locale);
        case Slot::armor:
            return UIText::text(Key::gearHealth, textArguments(A::text(number(power * rules.armorHealth, locale))),
                                locale);
        case Slot::amulet:
            // The amounts go in as text because `number` has already formatted them. The two
            // bonuses are scaled and shortened separately.
            return UIText::text(Key::gearAttackHealth,
                                textArguments(A::text(number(power * rules.amuletAttack, locale)),
                                              A::text(number(power * rules.amuletHealth, locale))),
                                locale);
    }
    return {};
}

std::vector<std::optional<BackpackCell>> backpackCells(const std::vector<Item>& items,
                                                       const std::set<std::int64_t>& upgrades, std::int64_t capacity) {
    std::vector<std::optional<BackpackCell>> cells;
    for (const Item& item : items) {
        cells.emplace_back(BackpackCell{item, upgrades.contains(item.id)});
    }
    // The capacity only sets how far to fill up: 3 items with a capacity of 5 get two empty cells,
    // while 6 items keep all six. The size is cast to signed so that a negative capacity adds
    // nothing.
    while (static_cast<std::int64_t>(cells.size()) < capacity) {
        cells.emplace_back(std::nullopt);
    }
    return cells;
}

double forgeCost(std::int64_t level) {
    return Rules::standard().forgeCost(level);
}

bool canForge(double gold, std::int64_t level) {
    // Gold equal to the cost is enough.
    return gold >= forgeCost(level);
}

double typicalPower(Rarity rarity, std::int64_t stage) {
    // Grows in proportion to the stage. The table is read by the rarity's index, so its order has
    // to match that of the enum.
    return Rules::standard().rarityPower[static_cast<std::size_t>(index(rarity))] * static_cast<double>(stage);
}

UpgradeCategory category(const Choice& choice) {
    if (const auto* upgrade = std::get_if<choice::Upgrade>(&choice)) {
        // An upgrade without an owning class is general; a choice that is not an upgrade falls
        // through to evolution.
        if (const auto owner = Catalog::owner(upgrade->id)) {
            return UpgradeCategory::classUpgrade(*owner);
        }
        return UpgradeCategory::general();
    }
    return UpgradeCategory::evolution();
}

std::vector<OwnedUpgrade> owned(const EnumMap<UpgradeID, std::int64_t>& upgradeLevels,
                                const std::vector<EvolutionID>& evolutions) {
    std::vector<OwnedUpgrade> list;
    for (const auto& [upgrade, level] : upgradeLevels) {  // in UpgradeID order
        list.push_back(OwnedUpgrade{choice::Upgrade{upgrade}, level});
    }
    for (const EvolutionID evolution : evolutions) {
        list.push_back(OwnedUpgrade{choice::Evolution{evolution}, std::nullopt});
    }
    return list;
}

std::optional<std::int64_t> offerLevel(const Choice& choice, const EnumMap<UpgradeID, std::int64_t>& upgradeLevels) {
    const auto* upgrade = std::get_if<choice::Upgrade>(&choice);
    if (upgrade == nullptr) {
        return std::nullopt;
    }
    const auto found = upgradeLevels.find(upgrade->id);
    // An upgrade not owned yet counts as level 0, so its offer shows 1; one at level 2 shows 3.
    return saturatingAdd(found == upgradeLevels.end() ? 0 : found->second, 1);
}

std::vector<UpgradeID> keptUpgrades(EvolutionID evolution) {
    const auto [first, second] = Catalog::recipe(evolution);
    const std::vector<Effect> evolved = Catalog::effects(evolution);
    std::vector<UpgradeID> kept;
    for (const UpgradeID ingredient : {first, second}) {
        const std::vector<Effect> effects = Catalog::effects(ingredient, Catalog::maxLevel);
        // An ingredient counts only when each of its effects at the top level has an equal in the
        // evolution; a single missing or different one drops it. The result keeps the recipe's
        // order and holds at most two upgrades.
        const bool keeps = std::all_of(effects.begin(), effects.end(), [&evolved](const Effect& effect) {
            return std::find(evolved.begin(), evolved.end(), effect) != evolved.end();
        });
        if (keeps) {
            kept.push_back(ingredient);
        }
    }
    return kept;
}

UpgradeCard upgradeCard(const OwnedUpgrade& owned, const Locale& locale) {
    UpgradeCard card;
    if (const auto* evolution = std::get_if<choice::Evolution>(&owned.choice)) {
        card.title = GameText::name(evolution->id);
        card.level = UIText::text(Key::upgradesHoverNoLevels);
        card.lines = {GameText::summary(evolution->id)};
        std::vector<std::string> names;
        for (const UpgradeID upgrade : keptUpgrades(evolution->id)) {
            names.push_back(GameText::name(upgrade));
        }
        // Two kept names select the text for both. Otherwise the text for one is used, and the
        // test for an empty list keeps names[0] from being read when nothing is kept.
        card.footer =
            names.size() == 2
                ? UIText::text(Key::upgradesHoverKeepsBoth,
                               textArguments(A::text(names[0]), A::text(names[1]), A::count(Catalog::maxLevel)), locale)
                : UIText::text(
                      Key::upgradesHoverKeepsOne,
                      textArguments(A::text(names.empty() ? std::string() : names[0]), A::count(Catalog::maxLevel)),
                      locale);
        return card;
    }
    const UpgradeID upgrade = std::get<choice::Upgrade>(owned.choice).id;
    // A missing level counts as 1 and others are limited to 1 up to the top level. The footer
    // depends on this: it asks for the effect at h + 1 only when h is below the top, so that level
    // stays in range.
    const std::int64_t h = owned.level ? std::clamp<std::int64_t>(*owned.level, 1, Catalog::maxLevel) : 1;
    card.title = GameText::name(upgrade);
    card.level = UIText::text(Key::upgradesHoverLevel, textArguments(A::count(h), A::count(Catalog::maxLevel)), locale);
    card.lines = {GameText::summary(upgrade, locale), GameText::effect(upgrade, h, locale)};
    card.footer = h == Catalog::maxLevel
                      ? UIText::text(Key::upgradesHoverMax)
                      : UIText::text(Key::upgradesHoverNext,
                                     textArguments(A::text(GameText::effect(upgrade, h + 1, locale))), locale);
    return card;
}

std::set<PanelTab> dots(std::int64_t pendingChoices, bool bossReady, bool rebirthWorthNow,
                        const std::map<Agent, AgentStatus>& agentStatuses) {
    std::set<PanelTab> tabs;
    if (pendingChoices > 0) {
        tabs.insert(PanelTab::upgrades);
    }
    if (bossReady) {
        tabs.insert(PanelTab::battle);
    }
    if (rebirthWorthNow) {
        tabs.insert(PanelTab::runes);
    }
    if (spiritsDot(agentStatuses)) {
        tabs.insert(PanelTab::spirits);
    }
    return tabs;
}

std::set<PanelTab> dots(const Snapshot& snapshot) {
    return dots(snapshot.state.run.pendingChoices, snapshot.bossReady, snapshot.rebirthWorthNow,
                snapshot.agentStatuses);
}

bool spiritsDot(const std::map<Agent, AgentStatus>& statuses) {
    // all_of is true for an empty map, so the first test is what keeps the dot away while no
    // status is known. One agent in any state other than these two is enough to clear it.
    return !statuses.empty() && std::all_of(statuses.begin(), statuses.end(), [](const auto& entry) {
        return std::holds_alternative<agent_status::NotConnected>(entry.second) ||
               std::holds_alternative<agent_status::Reconnect>(entry.second);
    });
}

bool betterGear(const Snapshot& snapshot) {
    // The comparison with worn gear is not repeated here; a flag in the snapshot is enough.
    return !snapshot.upgradeFlags.empty();
}

}  // namespace kestrovan::PanelModel
