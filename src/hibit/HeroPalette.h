#pragma once

// The catalogue of colours the player may give the hero: 36 named six-shade
// ramps, each made for one colour set, six of them opened by the player's
// lifetime progress, and the default colour of every region of every class.

#include "core/GameState.h"
#include "core/Identifiers.h"
#include "hibit/ColorRegion.h"
#include "hibit/Ramp.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kestrovan {

// When a rare colour opens. Nothing is stored: the condition is evaluated
// against the game state at every use.
struct ColorUnlock {
    enum class Kind { bossesDefeated, rebirths, legendaryFound, allAchievements };

    Kind kind = Kind::legendaryFound;
    // The count of bossesDefeated and rebirths; 0 for the others.
    std::int64_t count = 0;

    static ColorUnlock bossesDefeated(std::int64_t n) { return {Kind::bossesDefeated, n}; }
    static ColorUnlock rebirths(std::int64_t n) { return {Kind::rebirths, n}; }
    static ColorUnlock legendaryFound() { return {Kind::legendaryFound, 0}; }
    static ColorUnlock allAchievements() { return {Kind::allAchievements, 0}; }

    // Every achievement of the game; allAchievements asks for each of them.
    static const std::set<AchievementID>& voidAchievements();

    bool isMet(const GameState& state) const;

    friend bool operator==(const ColorUnlock&, const ColorUnlock&) = default;
};

struct HeroColor {
    // Stable, lower case with hyphens; what saved looks store.
    std::string id;
    ColorSet set = ColorSet::cloth;
    Ramp ramp;
    // Absent: always open.
    std::optional<ColorUnlock> unlock;

    // Open without a condition; with one, open only when there is a state
    // that meets it.
    bool isUnlocked(const GameState* state) const;

    friend bool operator==(const HeroColor&, const HeroColor&) = default;
};

struct HeroPalette {
    HeroPalette() = delete;

    // The 36 colours in catalogue order: cloth, metal, hair, skin.
    static const std::vector<HeroColor>& all();
    // The colour of exactly that id, or none.
    static const HeroColor* color(std::string_view id);
    // The colours of one set, in catalogue order.
    static std::vector<HeroColor> colors(ColorSet set);
    // Region id to colour id for every region of the class.
    static std::map<std::string, std::string> defaults(HeroClass heroClass);
};

}  // namespace kestrovan

template <>
struct std::hash<kestrovan::ColorUnlock> {
    std::size_t operator()(const kestrovan::ColorUnlock& unlock) const noexcept {
        return static_cast<std::size_t>(unlock.kind) * 1000003u + std::hash<std::int64_t>{}(unlock.count);
    }
};

template <>
struct std::hash<kestrovan::HeroColor> {
    std::size_t operator()(const kestrovan::HeroColor& color) const noexcept {
        std::size_t h = std::hash<std::string>{}(color.id);
        h = h * 31 + static_cast<std::size_t>(color.set);
        h = h * 31 + std::hash<kestrovan::Ramp>{}(color.ramp);
        return h * 31 + (color.unlock ? std::hash<kestrovan::ColorUnlock>{}(*color.unlock) + 1 : 0);
    }
};
