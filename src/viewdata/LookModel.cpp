/*
 * Works out what the colour editor shows and what a pick changes. The saved appearance passes
 * through `look` first, and `rows`, `picking` and `isDefault` all work on that resolved result, so
 * they agree on which colour is current. The swatches `rows` builds then carry their locked and
 * selected flags into `line`, `infoLine` and `border`, which need no game state of their own.
 */
#include "viewdata/LookModel.h"

#include "text/UIText.h"

#include <algorithm>

namespace kestrovan::LookModel {

namespace {

namespace Key = UIText::Key;
using A = TextArgument;

}  // namespace

HeroLook look(HeroClass heroClass, const Appearance& appearance, const GameState* state) {
    return HeroLook::saved(appearance, heroClass).resolved(heroClass, state);
}

Choices reset(HeroClass heroClass) {
    // Resolved like the saved look, so that `isDefault` compares two sets of choices of the same
    // form.
    return HeroLook::defaultFor(heroClass).resolved(heroClass, nullptr).choices;
}

bool isDefault(HeroClass heroClass, const Appearance& appearance, const GameState* state) {
    // The comparison is made after resolving, so a saved colour that was refused and replaced by
    // the default counts as the default.
    return look(heroClass, appearance, state).choices == reset(heroClass);
}

std::vector<Row> rows(HeroClass heroClass, const Appearance& appearance, const GameState* state) {
    const Choices current = look(heroClass, appearance, state).choices;
    std::vector<Row> out;
    for (const ColorRegion& region : Regions::of(heroClass)) {
        Row row{region, {}};
        // A region missing from the choices gives end(), and then none of its swatches is
        // selected.
        const auto chosen = current.find(region.id);
        for (HeroColor& color : HeroLook::choicesFor(region, heroClass)) {
            // Both flags are read before the colour is moved into its swatch, because its id must
            // not be relied on after the move.
            const bool locked = !color.isUnlocked(state);
            const bool selected = chosen != current.end() && chosen->second == color.id;
            row.swatches.push_back({std::move(color), locked, selected});
        }
        out.push_back(std::move(row));
    }
    return out;
}

std::optional<Choices> picking(const std::string& colorID, const ColorRegion& region, HeroClass heroClass,
                               const Appearance& appearance, const GameState* state) {
    const auto offered = HeroLook::choicesFor(region, heroClass);
    const auto picked =
        std::find_if(offered.begin(), offered.end(), [&](const HeroColor& c) { return c.id == colorID; });
    // This check comes before the look is built, so an unknown or locked colour leaves without
    // further work.
    if (picked == offered.end() || !picked->isUnlocked(state)) {
        return std::nullopt;
    }
    HeroLook current = look(heroClass, appearance, state);
    const auto chosen = current.choices.find(region.id);
    // The pick is compared with the colour in effect, not the saved one. Picking the default that
    // stands in for a refused colour therefore returns none.
    if (chosen != current.choices.end() && chosen->second == colorID) {
        return std::nullopt;
    }
    // Only this region changes; the operator also adds the region when it had no entry. Resolving
    // again afterwards returns the full set for the class in the same form as `look`.
    current.choices[region.id] = colorID;
    return current.resolved(heroClass, state).choices;
}

std::string lockText(const ColorUnlock& unlock) {
    switch (unlock.kind) {
        case ColorUnlock::Kind::bossesDefeated:
            // A count of 1 has its own text without a number; every other count, 0 included, takes
            // the text with the count.
            return unlock.count == 1 ? UIText::text(Key::lookLockBoss)
                                     : UIText::text(Key::lookLockBosses, textArguments(A::count(unlock.count)));
        case ColorUnlock::Kind::rebirths:
            return unlock.count == 1 ? UIText::text(Key::lookLockRebirth)
                                     : UIText::text(Key::lookLockRebirths, textArguments(A::count(unlock.count)));
        case ColorUnlock::Kind::legendaryFound:
            return UIText::text(Key::lookLockLegendary);
        case ColorUnlock::Kind::allAchievements:
            return UIText::text(Key::lookLockAchievements);
    }
    return {};
}

std::string line(const Swatch& swatch) {
    // The condition is optional, so it is tested before it is dereferenced; a locked swatch
    // without one shows just its name.
    if (swatch.locked && swatch.color.unlock) {
        return UIText::text(Key::lookLockedLine,
                            textArguments(A::text(name(swatch.color)), A::text(lockText(*swatch.color.unlock))));
    }
    return name(swatch.color);
}

std::string name(const HeroColor& color) {
    return UIText::text(Key::lookColor(color.id));
}

std::string name(const ColorRegion& region) {
    return UIText::text(Key::lookRegion(region.id));
}

InfoLine infoLine(const std::vector<Row>& rows, const std::optional<std::string>& hovered) {
    if (hovered) {
        for (const Row& row : rows) {
            for (const Swatch& swatch : row.swatches) {
                // An id offered by several regions takes its lock state from the first row that
                // has it. An id found in no row falls through to the hint below.
                if (swatch.color.id == *hovered) {
                    return {line(swatch), swatch.locked ? PanelColor::yellow : PanelColor::ink2};
                }
            }
        }
    }
    const bool anyLocked = std::any_of(rows.begin(), rows.end(), [](const Row& row) {
        return std::any_of(row.swatches.begin(), row.swatches.end(), [](const Swatch& s) { return s.locked; });
    });
    return {anyLocked ? UIText::text(Key::lookHint) : std::string(), PanelColor::ink2};
}

PanelColor border(const Swatch& swatch, const std::optional<std::string>& hovered) {
    if (swatch.selected) {
        return PanelColor::cyan;
    }
    // An empty `hovered` never equals an id, so no separate test is needed.
    if (hovered == swatch.color.id) {
        return PanelColor::ink2;
    }
    return swatch.locked ? PanelColor::gap : PanelColor::line;
}

}  // namespace kestrovan::LookModel
