#pragma once

// The decision tree of a run: one column per answered level-up offer, left
// to right in the order they were answered, with the path through the picks
// and the links from each evolution back to the picks of its two upgrades.
// Only the arrangement is decided here; the panel paints it.

#include "base/Geometry.h"
#include "core/Choice.h"
#include "core/Identifiers.h"
#include "core/RunRecord.h"
#include "text/Locale.h"

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrovan {

struct TreeLayout {
    struct Node {
        Choice choice;
        bool picked = false;
        // The pick was the automation's, not the player's.
        bool automatic = false;
        bool operator==(const Node&) const = default;
    };
    struct Column {
        // One per offered choice, in the offer's order.
        std::vector<Node> nodes;
        // The hero's level when the offer was answered.
        std::int64_t heroLevel = 0;
        bool operator==(const Column&) const = default;
    };
    struct NodeRef {
        std::size_t column = 0;
        std::size_t node = 0;
        auto operator<=>(const NodeRef&) const = default;
    };
    struct Link {
        // The evolution's node.
        NodeRef from;
        // The latest earlier pick of the ingredient.
        NodeRef to;
        UpgradeID ingredient{};
        bool operator==(const Link&) const = default;
    };

    std::vector<Column> columns;
    // The picks, in order; a decision whose pick is not among its offer has none.
    std::vector<NodeRef> path;
    std::vector<Link> links;
    bool operator==(const TreeLayout&) const = default;
};

namespace DecisionTreeLayout {

// The canvas's measures in points, from its top-left corner with y growing
// downwards: column c is 64 wide from x = 64c + 4.5; node n of a column is a
// 56 x 16 box at y = 22n + 16.5 with its centre, where the path passes, at
// (64c + 32, 22n + 24) and its link anchor at the bottom centre.
inline constexpr double columnWidth = 64;
inline constexpr double rowPitch = 22;
inline constexpr double canvasHeight = 88;
inline constexpr double sidePadding = 8;
// Rows 0 to 2 lie inside the canvas; nodes of longer offers (an edited
// save) fall below it and are clipped away.
inline constexpr std::size_t shownRows = 3;
// Labels longer than this many characters are cut.
inline constexpr std::size_t labelLength = 11;

TreeLayout layout(const RunRecord& record);

// 64 per column plus 8, by 88, whatever the number of nodes.
Size canvasSize(const TreeLayout& layout);

// Whether the node's box lies inside the canvas.
bool isShown(TreeLayout::NodeRef node);
// The node's 56 x 16 box on the canvas.
Rect nodeBox(TreeLayout::NodeRef node);

// The column's heading with its hero level: the automatic-pick wording when
// its pick was the automation's, else the plain level wording.
std::string heading(const TreeLayout::Column& column, const Locale& locale);

// The name as a node label: whole up to 11 characters (grapheme clusters,
// as a reader counts them), else its first 10 and an ellipsis.
std::string label(std::string_view name);
// The game name of the choice as a node label.
std::string label(const Choice& choice);
// The game name of the choice, whole, for the hover line of a cut label.
std::string name(const Choice& choice);

// The shown node whose box holds the canvas point `at`; none between boxes.
std::optional<TreeLayout::NodeRef> nodeAt(const TreeLayout& layout, Point at);

}  // namespace DecisionTreeLayout

}  // namespace kestrovan
