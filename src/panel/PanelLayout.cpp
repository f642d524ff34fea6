/*
 * Works out sizes and positions for the panel's tab bar, fitted content and hover card, and two
 * numbers shown with the runes. The functions keep no state and call none of each other: each
 * result follows from its arguments alone. Sums on stage numbers saturate instead of overflowing.
 */
#include "panel/PanelLayout.h"

#include "base/Saturating.h"

#include <algorithm>
#include <cmath>

namespace kestrovan {

namespace TabBarLayout {

std::vector<double> widths(const std::vector<double>& ideal, const std::vector<bool>& flexible, double available,
                           double spacing) {
    const std::size_t n = std::min(ideal.size(), flexible.size());
    double fixed = 0;
    double flexSum = 0;
    std::size_t k = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (flexible[i]) {
            flexSum += ideal[i];
            ++k;
        } else {
            fixed += ideal[i];
        }
    }
    // The test for n keeps the unsigned n - 1 from wrapping round on an empty row.
    const double gaps = n > 0 ? spacing * static_cast<double>(n - 1) : 0;
    const double rest = available - gaps - fixed;
    std::vector<double> result(ideal.begin(), ideal.begin() + static_cast<std::ptrdiff_t>(n));
    if (k == 0) {
        return result;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (!flexible[i]) {
            continue;
        }
        // With ideals 50 (fixed), 30 and 10, spacing 5 and 120 available, rest is 60 against a
        // flexSum of 40, so both flexible ones gain 10: 40 and 20. With 80 available, rest is 20
        // and they shrink to 15 and 5.
        if (rest >= flexSum) {
            result[i] = ideal[i] + (rest - flexSum) / static_cast<double>(k);
        } else if (flexSum > 0) {
            result[i] = std::max(rest, 0.0) * ideal[i] / flexSum;
        } else {
            result[i] = 0;
        }
    }
    return result;
}

double measuredWidth(const std::vector<double>& ideal, double spacing, std::optional<double> proposed) {
    if (proposed) {
        return *proposed;
    }
    double sum = 0;
    for (double width : ideal) {
        sum += width;
    }
    return ideal.empty() ? 0 : sum + spacing * static_cast<double>(ideal.size() - 1);
}

}  // namespace TabBarLayout

PanelSize fitHeight(std::optional<PanelSize> child, std::optional<double> proposedWidth,
                    std::optional<double> proposedHeight) {
    if (!child) {
        return {};
    }
    const double width = proposedWidth.value_or(child->width);
    // The height only shrinks, while a proposed width is taken even beyond the child's: a 200 x
    // 300 child offered 250 x 400 becomes 250 x 300.
    const double height = proposedHeight ? std::min(child->height, *proposedHeight) : child->height;
    return {width, height};
}

PanelPoint cardCenter(const PanelRect& cell, const PanelSize& card, const PanelRect& container) {
    constexpr double gap = 6;
    const double halfWidth = card.width / 2;
    const double halfHeight = card.height / 2;

    double x = cell.x + cell.width / 2;
    // Handled apart because std::clamp needs its lower bound no greater than its upper one.
    if (container.width < card.width) {
        x = container.left() + halfWidth;
    } else {
        x = std::clamp(x, container.left() + halfWidth, container.right() - halfWidth);
    }

    const double above = cell.top() - gap - halfHeight;
    const double below = cell.bottom() + gap + halfHeight;
    double y = 0;
    // A card 80 high over a cell whose top is 100 spans 14 to 94, so it fits in a container
    // starting at 0 and is centred at 54.
    if (cell.top() - gap - card.height >= container.top()) {
        y = above;
    } else if (cell.bottom() + gap + card.height <= container.bottom()) {
        y = below;
    } else {
        y = cell.top() - container.top() >= container.bottom() - cell.bottom() ? above : below;
        // Kept inside; a card taller than the container keeps its top on the container's.
        y = std::max(std::min(y, container.bottom() - halfHeight), container.top() + halfHeight);
    }
    return {x, y};
}

namespace RunesModel {

std::int64_t rebirthStartStage(const GameState& state, const Rules& rules) {
    const std::int64_t reach = std::max(state.bestStage, state.run.maxStage);
    const std::int64_t byReach = saturatingToInt64(rules.rebirthStartFraction * static_cast<double>(reach));
    const std::int64_t byBoss = saturatingAdd(state.highestBossDefeated, rules.bossEvery);
    // With a fraction of 0.5, a reach of 100, boss 30 beaten and a boss every 10 stages, the
    // limits are 50 and 40, so the run starts at 40.
    return std::max<std::int64_t>(std::min(byBoss, byReach), 1);
}

std::int64_t runePowerPercent(const Rules& rules) {
    // Rounded before the conversion, as a product such as 0.29 * 100 falls just below 29 in
    // floating point.
    return saturatingToInt64(std::round(rules.runePower * 100));
}

}  // namespace RunesModel

}  // namespace kestrovan
