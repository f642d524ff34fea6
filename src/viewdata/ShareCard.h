#pragma once

// The share card of a run: what the 1200 x 630 picture of one run says, how
// its path of picks splits into rows of chips, and its PNG file in the
// program's private temporary folder.

#include "base/Geometry.h"
#include "core/Choice.h"
#include "core/Identifiers.h"
#include "core/ImpactSource.h"
#include "core/RunRecord.h"
#include "text/Locale.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrovan {

class ShareCardRenderer;
struct ShareCardImage;

struct ShareCard {
    // A source that carried the run and its part of all the run's damage (0 to 1).
    struct Top {
        ImpactSource source;
        std::string name;
        double share = 0;
        bool operator==(const Top&) const = default;
    };
    // Indices [begin, end) of one row of the path.
    struct Row {
        std::size_t begin = 0;
        std::size_t end = 0;
        bool operator==(const Row&) const = default;
    };

    static constexpr Size size{1200, 630};
    // The path keeps the latest picks up to this many.
    static constexpr std::size_t pathLimit = 24;
    // The path strip: rows of at most 8 chips, 84 high and at most 170 wide,
    // 14 apart in a row and 18 between rows, across the card's 1112-wide column.
    static constexpr std::int64_t chipsPerRow = 8;
    static constexpr double chipHeight = 84;
    static constexpr double chipMaxWidth = 170;
    static constexpr double chipSpacing = 14;
    static constexpr double rowSpacing = 18;
    static constexpr double stripWidth = 1112;

    HeroClass heroClass{};
    std::int64_t runNumber = 0;
    std::int64_t maxStage = 0;
    std::int64_t level = 0;
    // The playing time, "N min" below an hour, else hours and minutes.
    std::string focus;
    std::int64_t kills = 0;
    std::int64_t bosses = 0;
    std::int64_t runes = 0;
    // The two largest damage sources of the build, largest first; spirits
    // and the plain attack are never among them but count in the shares.
    std::vector<Top> top;
    // The valid picks of the run, oldest first, at most the latest 24.
    std::vector<Choice> path;

    // Texts in `locale`, the user's at the moment by default.
    explicit ShareCard(const RunRecord& record, const Locale& locale = Locale::current());

    // `count` items in as few rows of at most `perRowLimit` as will hold
    // them, as even as possible: only the last row may be shorter. A count of
    // 0 or less gives none; a limit below 1 counts as 1.
    static std::vector<Row> rows(std::int64_t count, std::int64_t perRowLimit);
    // The chip width for a path of `count` picks across `width`: the widest
    // row's chips and their gaps fill it, up to the chip's largest width.
    static double chipWidth(std::int64_t count, double width = stripWidth);
    // The strip's height for a path of `count` picks; 0 without picks.
    static double stripHeight(std::int64_t count);

    // "Kestrovan-run-<number>.png".
    std::string fileName() const;
    // Writes `png` to `folder` under the card's file name, atomically,
    // replacing an earlier card of the run, and gives the file's path.
    // Throws std::filesystem::filesystem_error when the write fails.
    std::filesystem::path write(std::string_view png, const std::filesystem::path& folder) const;
    // Renders the card and, with a picture, writes it to `folder`. A failed
    // write leaves the picture without a file.
    ShareCardImage image(ShareCardRenderer& renderer, const std::filesystem::path& folder) const;

    // The names card files are written under, compared exactly.
    static bool isCardFileName(std::string_view name);
    // Removes the card files left in `folder`: regular files with a card
    // file name, in the folder itself only. A missing folder is fine.
    static void removeOldFiles(const std::filesystem::path& folder);

    bool operator==(const ShareCard&) const = default;
};

// Draws a card as PNG bytes; none when it cannot.
class ShareCardRenderer {
public:
    virtual ~ShareCardRenderer() = default;
    virtual std::optional<std::string> png(const ShareCard& card) = 0;
};

// A rendered card and its file; either may be missing.
struct ShareCardImage {
    std::optional<std::string> png;
    std::optional<std::filesystem::path> file;
};

}  // namespace kestrovan
