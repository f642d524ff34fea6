/*
 * Builds the status menu's rows as plain data and turns icon masks into pictures. The rows depend
 * only on the arguments, so the same state gives an equal list. Both picture functions write four
 * bytes a pixel, row by row from the top, and give null for an empty mask. Writing a preview
 * chains the steps: mask, enlarged picture, PNG bytes, file.
 */
#include "app/StatusMenu.h"

#include "base/AtomicFile.h"
#include "raster/Png.h"
#include "text/UIText.h"

#include <array>
#include <cstdint>

namespace kestrovan {

StatusMenu::Item StatusMenu::Item::entry(std::string_view key, Action action, std::string_view keyEquivalent) {
    return {Entry{std::string(key), action, std::string(keyEquivalent)}};
}

std::vector<StatusMenu::Item> StatusMenu::items(bool paused, const std::optional<std::string>& message,
                                                std::size_t extraCount) {
    using Action = Item::Action;
    namespace Key = UIText::Key;
    std::vector<Item> rows;
    // Seven is the most rows besides the extras: four entries, the separator before quit, and the
    // message with its own separator.
    rows.reserve(extraCount + 7);
    rows.push_back(Item::entry(Key::menuOpenPanel, Action::openPanel));
    rows.push_back(Item::entry(paused ? Key::menuResume : Key::menuPause, Action::pause));
    rows.push_back(Item::entry(Key::menuSettings, Action::settings, ","));
    for (std::size_t i = 0; i < extraCount; ++i) {
        // Only the index travels in the row; it must be resolved against the same list that gave
        // the count.
        rows.push_back(Item::extra(i));
    }
    if (message) {
        rows.push_back(Item::separator());
        rows.push_back(Item::message(*message));
    }
    rows.push_back(Item::separator());
    rows.push_back(Item::entry(Key::menuQuit, Action::quit, "q"));
    return rows;
}

raster::ImageRef StatusMenu::image(const StatusIconMask& mask) {
    const int height = static_cast<int>(mask.size());
    const int width = mask.empty() ? 0 : static_cast<int>(mask.front().size());
    if (width == 0 || height == 0) {
        return nullptr;
    }
    // All bytes start at zero, which is transparent black, so ink needs only its alpha byte set.
    // In a picture two pixels wide, the pixel at x 1, y 1 has its alpha at (1 * 2 + 1) * 4 + 3 =
    // 15.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
    for (int y = 0; y < height; ++y) {
        const auto& line = mask[static_cast<std::size_t>(y)];
        // The width comes from the first row; a shorter row leaves the rest transparent, and a
        // longer one is cut off.
        for (int x = 0; x < width && static_cast<std::size_t>(x) < line.size(); ++x) {
            if (line[static_cast<std::size_t>(x)]) {
                bytes[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) *
                          4 +
                      3] = 255;
            }
        }
    }
    return raster::Image::make(width, height, std::move(bytes));
}

raster::ImageRef StatusMenu::preview(const StatusIconMask& mask) {
    constexpr int cell = 8;
    constexpr int margin = 2;
    const int rows = static_cast<int>(mask.size());
    const int columns = mask.empty() ? 0 : static_cast<int>(mask.front().size());
    if (rows == 0 || columns == 0) {
        return nullptr;
    }
    // Each half has its own margins, so four pixels of ground lie between the two drawings. Ten
    // columns give a half of 84 and a width of 168.
    const int half = columns * cell + 2 * margin;
    const int width = 2 * half;
    const int height = rows * cell + 2 * margin;
    // Grey 0.12 and 0.92 in eight bits, with white and black ink.
    struct Side {
        std::uint8_t ground;
        std::uint8_t ink;
    };
    constexpr std::array<Side, 2> sides{Side{31, 255}, Side{235, 0}};
    // Filling with 255 makes every pixel opaque at once; the loop then writes only the three
    // colour bytes.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 255);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Side& side = sides[static_cast<std::size_t>(x / half)];
            const int column = (x % half - margin) / cell;
            const int row = (y - margin) / cell;
            // Division rounds toward zero, so a pixel in the left or top margin would also land in
            // cell 0; the margin tests keep it out. On the far side the cell number does it: with
            // ten columns, offset 82 gives (82 - 2) / 8 = 10, which is past the last column.
            const bool inside = x % half >= margin && y >= margin && column < columns && row < rows;
            // Outside the grid the first row merely gives the reference something valid to bind
            // to; it is not read there.
            const auto& line = inside ? mask[static_cast<std::size_t>(row)] : mask.front();
            const bool ink =
                inside && static_cast<std::size_t>(column) < line.size() && line[static_cast<std::size_t>(column)];
            const std::uint8_t grey = ink ? side.ink : side.ground;
            const std::size_t at =
                (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
            bytes[at] = grey;
            bytes[at + 1] = grey;
            bytes[at + 2] = grey;
        }
    }
    return raster::Image::make(width, height, std::move(bytes));
}

bool StatusMenu::writePreview(StatusIcon icon, ArtLibrary& library, const std::filesystem::path& file) {
    const raster::ImageRef picture = preview(mask(icon, library));
    if (!picture) {
        return false;
    }
    const std::string png = raster::encodePng(*picture);
    // An empty encoding counts as failure before the file is touched. The write's result is true
    // on failure, hence the negation.
    return !png.empty() && !writeFileAtomically(file, png, 0666);
}

}  // namespace kestrovan
