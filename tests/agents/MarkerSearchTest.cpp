#include "agents/MarkerSearch.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace kestrovan {
namespace {

using namespace std::string_view_literals;

// The smallest index at or after `from` where one of the markers lies wholly in the text.
std::size_t naiveNext(std::string_view text, const std::vector<std::string_view>& markers, std::size_t from) {
    std::size_t best = MarkerSearch::none;
    for (const std::string_view marker : markers) {
        const std::size_t at = text.find(marker, from);
        if (at != std::string_view::npos && at < best) {
            best = at;
        }
    }
    return best;
}

TEST(MarkerSearchTest, FindsEveryPlaceWhereAnyMarkerLiesAsAPlainSearchWould) {
    // Texts made of the markers' own bytes, so that partial and overlapping
    // markers, markers cut by the block's end and markers sharing a prefix
    // (as Codex's do) all turn up.
    const std::vector<std::vector<std::string_view>> markerSets = {
        {"token_usage"sv, "token_count"sv},
        {"token_count"sv, "token_usage"sv, "token_"sv},
        {"\"usage\""sv},
        {"ab"sv, "b"sv},
    };
    std::mt19937 random(11);
    const std::string_view pieces[] = {"token_", "usage", "count", "\"", "tok", "_", "x", "\n", "token_usag", "ab"};
    for (const auto& markers : markerSets) {
        MarkerSearch search(markers);
        for (int round = 0; round < 300; ++round) {
            std::string text;
            const auto count = random() % 40;
            for (unsigned i = 0; i < count; ++i) {
                text += pieces[random() % std::size(pieces)];
            }
            // The block may stop short of the text, cutting a marker.
            const std::string_view block(text.data(), text.size() - random() % (text.size() / 4 + 1));
            search.reset(block.data(), block.size());
            std::size_t from = 0;
            while (true) {
                const std::size_t expected = naiveNext(block, markers, from);
                ASSERT_EQ(search.next(from), expected) << block << " from " << from;
                if (expected == MarkerSearch::none) {
                    break;
                }
                // Steps as the reader's do: past the marker, or a little.
                from = expected + 1 + random() % 12;
            }
            ASSERT_EQ(search.contains(block.data(), block.size()), naiveNext(block, markers, 0) != MarkerSearch::none)
                << block;
        }
    }
}

}  // namespace
}  // namespace kestrovan
