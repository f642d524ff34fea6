/*
 * Condenses a run record into the contents of a picture, computes the layout of its path of picks,
 * and handles the picture's file. The constructor does all the reading of the record, so a
 * renderer needs just the finished card. The chip width and strip height both build on rows, which
 * keeps them in agreement about how the path splits. For output, image asks the renderer for the
 * bytes and passes them to write, and removeOldFiles later finds such files by name.
 */
#include "viewdata/ShareCard.h"

#include "base/AtomicFile.h"
#include "platform/PrivateFolder.h"
#include "text/GameText.h"
#include "text/UIText.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

namespace kestrovan {

namespace {

constexpr std::string_view cardPrefix = "Kestrovan-run-";
constexpr std::string_view cardSuffix = ".png";

std::string focusText(std::int64_t seconds, const Locale& locale) {
    // A negative time counts as 0 minutes. 3725 seconds are 62 whole minutes, shown as 1 hour and
    // 2 minutes.
    const std::int64_t minutes = seconds < 0 ? 0 : seconds / 60;
    if (seconds >= 3600) {
        return UIText::text(UIText::Key::shareHoursMinutes,
                            textArguments(TextArgument::count(seconds / 3600), TextArgument::count(minutes % 60)),
                            locale);
    }
    return UIText::text(UIText::Key::historyMinutes, textArguments(TextArgument::count(minutes)), locale);
}

}  // namespace

ShareCard::ShareCard(const RunRecord& record, const Locale& locale)
    : heroClass(record.heroClass),
      runNumber(record.number),
      maxStage(record.maxStage),
      level(record.heroLevel),
      focus(focusText(record.ticks, locale)),
      kills(record.kills),
      bosses(record.bossesDefeated),
      runes(record.runes) {
    double total = 0;
    // The total covers every source in the map, so the shares of the two listed below need not add
    // up to 1.
    for (const auto& [source, damage] : record.damageBySource) {
        total += damage;
    }
    for (const auto& impact : record.topImpacts(2)) {
        top.push_back({impact.source, GameText::name(impact.source), total > 0 ? impact.damage / total : 0});
    }
    for (const Decision& decision : record.decisions) {
        // A pick outside the offered list, such as -1, is skipped, which keeps the index below in
        // range.
        if (decision.picked >= 0 && static_cast<std::uint64_t>(decision.picked) < decision.offered.size()) {
            path.push_back(decision.offered[static_cast<std::size_t>(decision.picked)]);
        }
    }
    // The oldest picks go: of 30, the first 6 are erased. Without the size check, a shorter path
    // would put the end of the erased range before its start.
    if (path.size() > pathLimit) {
        path.erase(path.begin(), path.end() - static_cast<std::ptrdiff_t>(pathLimit));
    }
}

std::vector<ShareCard::Row> ShareCard::rows(std::int64_t count, std::int64_t perRowLimit) {
    if (count <= 0) {
        return {};
    }
    const std::int64_t limit = std::max<std::int64_t>(perRowLimit, 1);
    const auto ceilDiv = [](std::int64_t a, std::int64_t b) { return a / b + (a % b != 0 ? 1 : 0); };
    const std::int64_t rowCount = ceilDiv(count, limit);
    // Spreading the count over the rows evens them out: 17 picks with a limit of 8 need 3 rows of
    // up to 6, giving [0, 6), [6, 12) and [12, 17) instead of 8, 8 and 1.
    const std::int64_t length = ceilDiv(count, rowCount);
    std::vector<Row> list;
    list.reserve(static_cast<std::size_t>(rowCount));
    for (std::int64_t start = 0; start < count; start += length) {
        list.push_back({static_cast<std::size_t>(start), static_cast<std::size_t>(std::min(start + length, count))});
    }
    return list;
}

double ShareCard::chipWidth(std::int64_t count, double width) {
    // Starting at 1 avoids a division by zero for an empty path. Across 1112, 8 picks give (1112 -
    // 98) / 8 = 126.75, while 17 picks give about 173.7, cut to 170.
    std::size_t widest = 1;
    for (const Row& row : rows(count, chipsPerRow)) {
        widest = std::max(widest, row.end - row.begin);
    }
    const auto n = static_cast<double>(widest);
    return std::min((width - chipSpacing * (n - 1)) / n, chipMaxWidth);
}

double ShareCard::stripHeight(std::int64_t count) {
    const auto r = static_cast<double>(rows(count, chipsPerRow).size());
    // Three rows take 3 * 84 + 2 * 18 = 288; the max stops zero rows from yielding a negative gap.
    return r * chipHeight + std::max(r - 1, 0.0) * rowSpacing;
}

std::string ShareCard::fileName() const {
    return fmt::format("{}{}{}", cardPrefix, runNumber, cardSuffix);
}

std::filesystem::path ShareCard::write(std::string_view png, const std::filesystem::path& folder) const {
    std::filesystem::path file = folder / fileName();
    if (const std::error_code error = writeFileAtomically(file, png)) {
        throw std::filesystem::filesystem_error("cannot write the share card", file, error);
    }
    return file;
}

ShareCardImage ShareCard::image(ShareCardRenderer& renderer, const std::filesystem::path& folder) const {
    ShareCardImage image;
    image.png = renderer.png(*this);
    if (image.png) {
        try {
            image.file = write(*image.png, folder);
        } catch (const std::filesystem::filesystem_error&) {
            // Copying still works without a file; sharing is then not offered.
        }
    }
    return image;
}

bool ShareCard::isCardFileName(std::string_view name) {
    // Shares its two constants with fileName, so both change together; files already written under
    // a former name would then no longer match.
    return name.starts_with(cardPrefix) && name.ends_with(cardSuffix);
}

void ShareCard::removeOldFiles(const std::filesystem::path& folder) {
    sweepFolder(folder, isCardFileName);
}

}  // namespace kestrovan
