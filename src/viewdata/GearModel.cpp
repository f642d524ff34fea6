/*
 * Works out what the panel says about a piece of gear and about the forge. item() turns a hover
 * into an item, the item worn in its slot and whether it lies in the backpack, the same three
 * values that lines() takes. For a backpack item lines() subtracts the stats() of the worn one and
 * lets comparison() choose wording and tone, which color() maps to a panel colour. No state is
 * kept here; results depend on the arguments, the standard rules, the catalog and the current
 * locale.
 */
#include "viewdata/GearModel.h"

#include "core/Rules.h"
#include "text/GameText.h"
#include "text/UIText.h"
#include "viewdata/PanelModel.h"

#include <cmath>

namespace kestrovan::GearModel {

namespace {

namespace Key = UIText::Key;
using A = TextArgument;

// Rounds down, so 12.9 becomes 12. Negative, infinite and NaN values become 0, which keeps the
// later subtraction of two stats finite.
double wholeStat(double x) {
    return std::isfinite(x) && x >= 0 ? std::floor(x) : 0;
}

std::string signedNumber(double value, const Locale& locale) {
    // Zero gets a plus, as when only one of an amulet's two figures differs. The sign is written
    // here and fabs() removes it from the number, so a loss does not show two minus signs.
    std::string text(1, value < 0 ? '-' : '+');
    text += PanelModel::number(std::fabs(value), locale);
    return text;
}

}  // namespace

// Each item is rounded on its own, before any comparison: attacks of 12.9 and 12.1 both count as
// 12, and so as equal.
Stats stats(Slot slot, double power) {
    const Rules& rules = Rules::standard();
    switch (slot) {
        case Slot::weapon:
            return {wholeStat(power * rules.weaponAttack), 0};
        case Slot::armor:
            return {0, wholeStat(power * rules.armorHealth)};
        case Slot::amulet:
            return {wholeStat(power * rules.amuletAttack), wholeStat(power * rules.amuletHealth)};
    }
    return {};
}

GearCardLine comparison(Slot slot, double attack, double health) {
    // Holds only the differences that matter for the slot, so an attack value passed for armour,
    // or a health value for a weapon, has no influence on the tone.
    std::vector<double> considered;
    if (slot != Slot::armor) {
        considered.push_back(attack);
    }
    if (slot != Slot::weapon) {
        considered.push_back(health);
    }
    bool allZero = true;
    bool noneBelow = true;
    bool noneAbove = true;
    for (const double v : considered) {
        allZero = allZero && v == 0;
        noneBelow = noneBelow && v >= 0;
        noneAbove = noneAbove && v <= 0;
    }
    // Must be settled before the tone is chosen, because all zeros would also pass as noneBelow
    // and be shown as better.
    if (allZero) {
        return {UIText::text(Key::gearCompareSame), GearCardLine::Tone::dim};
    }
    // For an amulet, +3 and 0 is better, 0 and -2 is worse, and +3 and -2 is neither, so it gets
    // the neutral bright tone.
    const auto tone = noneBelow   ? GearCardLine::Tone::better
                      : noneAbove ? GearCardLine::Tone::worse
                                  : GearCardLine::Tone::bright;
    const Locale locale = Locale::current();
    switch (slot) {
        case Slot::weapon:
            return {UIText::text(Key::gearCompareAttack, textArguments(A::text(signedNumber(attack, locale))), locale),
                    tone};
        case Slot::armor:
            return {UIText::text(Key::gearCompareHealth, textArguments(A::text(signedNumber(health, locale))), locale),
                    tone};
        case Slot::amulet:
            return {UIText::text(
                        Key::gearCompareAttackHealth,
                        textArguments(A::text(signedNumber(attack, locale)), A::text(signedNumber(health, locale))),
                        locale),
                    tone};
    }
    return {};
}

std::vector<GearCardLine> lines(const Item& item, const std::optional<Item>& equipped, bool inBackpack) {
    std::vector<GearCardLine> out;
    out.push_back({PanelModel::bonusText(item.slot, item.power), GearCardLine::Tone::bright});
    if (inBackpack) {
        if (!equipped) {
            out.push_back({UIText::text(Key::gearCompareEmpty), GearCardLine::Tone::better});
        } else {
            const Stats a = stats(item.slot, item.power);
            const Stats b = stats(equipped->slot, equipped->power);
            // The held item minus the worn one, so a positive number means a gain from changing:
            // attack 15 against 12 gives 3.
            out.push_back(comparison(item.slot, a.attack - b.attack, a.health - b.health));
        }
    }
    // The flavour text follows any comparison. A worn item therefore ends up with two lines, and a
    // backpack item with four.
    out.push_back({GameText::itemFlavor(item.slot, item.typeIndex), GearCardLine::Tone::dim});
    if (inBackpack) {
        out.push_back({UIText::text(Key::gearHint), GearCardLine::Tone::dim});
    }
    return out;
}

PanelColor color(GearCardLine::Tone tone) {
    switch (tone) {
        case GearCardLine::Tone::bright:
            return PanelColor::ink2;
        case GearCardLine::Tone::dim:
            return PanelColor::ink3;
        case GearCardLine::Tone::better:
            return PanelColor::upgrade;
        case GearCardLine::Tone::worse:
            return PanelColor::pink;
    }
    // A value outside the four tones is drawn like dim.
    return PanelColor::ink3;
}

std::optional<HoveredItem> item(const RunState& run, const GearHover& hover) {
    if (const auto* slot = std::get_if<Slot>(&hover.entry)) {
        const auto& worn = run.equipment[*slot];
        if (!worn) {
            return std::nullopt;
        }
        // A worn item is returned with nothing to compare against, so it is never measured against
        // itself.
        return HoveredItem{*worn, std::nullopt, false};
    }
    const std::int64_t position = std::get<std::int64_t>(hover.entry);
    // Checked while still signed, before the cast to an index. With five items, 0 to 4 are
    // accepted and anything else gives no item.
    if (position < 0 || position >= static_cast<std::int64_t>(run.backpack.size())) {
        return std::nullopt;
    }
    const Item& held = run.backpack[static_cast<std::size_t>(position)];
    // An empty slot is passed on as an empty optional, which lines() answers with the
    // gearCompareEmpty text.
    return HoveredItem{held, run.equipment[held.slot], true};
}

ForgeBox forgeBox(double gold, std::int64_t forgeLevel) {
    const Rules& rules = Rules::standard();
    const Locale locale = Locale::current();
    const double cost = PanelModel::forgeCost(forgeLevel);
    // The values must follow the order of ForgeBox's fields. The bonus is rounded rather than cut
    // off because a product can land just below a whole number: 0.29 * 100 is slightly under 29 in
    // a double and would be cut to 28.
    return {
        UIText::text(Key::gearForgeLevel, textArguments(A::count(forgeLevel)), locale),
        UIText::text(Key::gearForgeBonus, textArguments(A::count(std::llround(rules.forgeBonus * 100))), locale),
        UIText::text(Key::gearForgeButton, textArguments(A::text(PanelModel::number(cost, locale))), locale),
        PanelModel::canForge(gold, forgeLevel),
    };
}

}  // namespace kestrovan::GearModel
