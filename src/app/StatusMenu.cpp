#include "app/StatusMenu.h"

#include "text/UIText.h"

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
    rows.reserve(extraCount + 7);
    rows.push_back(Item::entry(Key::menuOpenPanel, Action::openPanel));
    rows.push_back(Item::entry(paused ? Key::menuResume : Key::menuPause, Action::pause));
    rows.push_back(Item::entry(Key::menuSettings, Action::settings, ","));
    for (std::size_t i = 0; i < extraCount; ++i) {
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
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
    for (int y = 0; y < height; ++y) {
        const auto& line = mask[static_cast<std::size_t>(y)];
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

}  // namespace kestrovan
