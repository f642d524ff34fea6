/*
 * Arranges a run's decisions as columns, a path and links, and supplies the boxes, headings and
 * labels for painting them. layout() goes through the decisions once in order and remembers the
 * latest pick of each upgrade, so a link can only lead back to an earlier column. nodeBox() holds
 * the box geometry and nodeAt() tests against the same boxes, so a painter that uses nodeBox()
 * agrees with the hit test.
 */
#include "viewdata/DecisionTreeLayout.h"

#include "core/Catalog.h"
#include "text/GameText.h"
#include "text/UIText.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <map>
#include <memory>

namespace kestrovan::DecisionTreeLayout {

TreeLayout layout(const RunRecord& record) {
    TreeLayout tree;
    std::map<UpgradeID, TreeLayout::NodeRef> latestPick;
    for (const Decision& decision : record.decisions) {
        const std::size_t c = tree.columns.size();
        // Picks count from 0: with three offers, 0 to 2 are valid. A pick of 3 or -1 still gets a
        // column, but no picked node, path point or link.
        const bool valid =
            decision.picked >= 0 && static_cast<std::uint64_t>(decision.picked) < decision.offered.size();
        // Meaningless unless `valid` holds, as -1 becomes a huge index here. Each use below is
        // guarded by that flag.
        const auto pickedIndex = static_cast<std::size_t>(decision.picked);

        TreeLayout::Column column;
        column.heroLevel = decision.heroLevel;
        column.nodes.reserve(decision.offered.size());
        for (std::size_t n = 0; n < decision.offered.size(); ++n) {
            const bool picked = valid && n == pickedIndex;
            column.nodes.push_back({decision.offered[n], picked, picked && decision.automatic});
        }
        tree.columns.push_back(std::move(column));
        // Skipping only after the column is stored keeps column numbers equal to positions in
        // record.decisions.
        if (!valid) {
            continue;
        }

        const TreeLayout::NodeRef here{c, pickedIndex};
        tree.path.push_back(here);
        const Choice& pick = decision.offered[pickedIndex];
        if (const auto* evolution = std::get_if<choice::Evolution>(&pick)) {
            const auto [first, second] = Catalog::recipe(evolution->id);
            for (const UpgradeID ingredient : {first, second}) {
                // An ingredient without an earlier pick simply gets no link, so an evolution has
                // at most two.
                if (const auto found = latestPick.find(ingredient); found != latestPick.end()) {
                    tree.links.push_back({here, found->second, ingredient});
                }
            }
        } else if (const auto* upgrade = std::get_if<choice::Upgrade>(&pick)) {
            // Overwrites the previous pick: an upgrade taken in columns 1 and 4 is linked at
            // column 4 by a later evolution. Links already stored keep their older target.
            latestPick[upgrade->id] = here;
        }
    }
    return tree;
}

Size canvasSize(const TreeLayout& layout) {
    return {columnWidth * static_cast<double>(layout.columns.size()) + sidePadding, canvasHeight};
}

bool isShown(TreeLayout::NodeRef node) {
    return node.node < shownRows;
}

Rect nodeBox(TreeLayout::NodeRef node) {
    // Column 1, row 2 gives x = 68.5 and y = 60.5, and the box ends at y = 76.5, inside the canvas
    // height of 88. Row 3 would end at 98.5, which is why shownRows is 3.
    return {columnWidth * static_cast<double>(node.column) + 4.5, rowPitch * static_cast<double>(node.node) + 16.5, 56,
            16};
}

std::string heading(const TreeLayout::Column& column, const Locale& locale) {
    // layout() marks at most the picked node as automatic, so one such node speaks for the whole
    // column.
    const bool automatic =
        std::any_of(column.nodes.begin(), column.nodes.end(), [](const TreeLayout::Node& n) { return n.automatic; });
    return UIText::text(automatic ? UIText::Key::historyAutoShort : UIText::Key::historyLevelShort,
                        textArguments(TextArgument::count(column.heroLevel)), locale);
}

std::string label(std::string_view name) {
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), name.size()));
    UErrorCode status = U_ZERO_ERROR;
    // The root locale makes the cut the same whatever language the user has.
    const std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    // Without a break iterator the name is returned uncut, so a label may then be longer than
    // labelLength.
    if (U_FAILURE(status) || !characters) {
        return std::string(name);
    }
    characters->setText(text);
    // Where the 10th character ends, and whether a 12th follows the 11th.
    std::int32_t cut = 0;
    std::size_t count = 0;
    for (std::int32_t end = characters->next(); end != icu::BreakIterator::DONE; end = characters->next()) {
        // One less than labelLength leaves room for the ellipsis, so a cut label is 11 characters
        // long in all. `cut` is an offset in UTF-16 units, as tempSubString() expects, not a
        // number of characters.
        if (++count == labelLength - 1) {
            cut = end;
        }
        // A name of 11 characters ends the loop without getting here and stays whole; one of 12
        // becomes its first 10 and the ellipsis.
        if (count > labelLength) {
            std::string out;
            text.tempSubString(0, cut).toUTF8String(out);
            return out + "\u2026";
        }
    }
    return std::string(name);
}

std::string label(const Choice& choice) {
    return label(name(choice));
}

std::string name(const Choice& choice) {
    if (const auto* evolution = std::get_if<choice::Evolution>(&choice)) {
        return GameText::name(evolution->id);
    }
    return GameText::name(std::get<choice::Upgrade>(choice).id);
}

std::optional<TreeLayout::NodeRef> nodeAt(const TreeLayout& layout, Point at) {
    // Has to come before the casts below: converting a double of -1 or less to an unsigned index
    // is undefined.
    if (at.x < 0 || at.y < 0) {
        return std::nullopt;
    }
    // The box of node 0 in column 0 starts at y = 16.5, so y = 40 gives 23.5 / 22, row 1. Points
    // above the first row are raised to row 0 here and dropped by the box test.
    const TreeLayout::NodeRef node{static_cast<std::size_t>(at.x / columnWidth),
                                   static_cast<std::size_t>(std::max(0.0, at.y - nodeBox({}).y) / rowPitch)};
    if (node.column >= layout.columns.size() || node.node >= layout.columns[node.column].nodes.size() ||
        !isShown(node)) {
        return std::nullopt;
    }
    const Rect box = nodeBox(node);
    // The division finds only the cell. Boxes fill 56 of 64 points across and 16 of 22 down, so a
    // point in a gap is turned away here; the edges count as inside.
    if (at.x < box.x || at.x > box.x + box.width || at.y < box.y || at.y > box.y + box.height) {
        return std::nullopt;
    }
    return node;
}

}  // namespace kestrovan::DecisionTreeLayout
