#pragma once

// What the status-bar item's menu holds and the picture the item shows. The
// menu is rebuilt from these rows each time it opens; the tray that shows it
// looks each entry's key up in the UI texts.

#include "app/StatusIconArt.h"
#include "raster/Image.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kestrovan {

class StatusMenu {
public:
    // One row of the menu.
    struct Item {
        enum class Action { openPanel, pause, settings, quit };

        // A UI text key with what choosing it does; `keyEquivalent` is the
        // shortcut's key (with the usual modifier), empty for none.
        struct Entry {
            std::string key;
            Action action = Action::openPanel;
            std::string keyEquivalent;
            friend bool operator==(const Entry&, const Entry&) = default;
        };
        // The extra item at this index of the list the menu was given.
        struct Extra {
            std::size_t index = 0;
            friend bool operator==(const Extra&, const Extra&) = default;
        };
        // A line of text, shown disabled.
        struct Message {
            std::string text;
            friend bool operator==(const Message&, const Message&) = default;
        };
        struct Separator {
            friend bool operator==(const Separator&, const Separator&) = default;
        };

        std::variant<Entry, Extra, Message, Separator> row;

        static Item entry(std::string_view key, Action action, std::string_view keyEquivalent = {});
        static Item extra(std::size_t index) { return {Extra{index}}; }
        static Item message(std::string text) { return {Message{std::move(text)}}; }
        static Item separator() { return {Separator{}}; }

        friend bool operator==(const Item&, const Item&) = default;
    };

    // An entry that another part of the program adds to the menu: its title
    // and what choosing it does (on the main thread).
    struct ExtraItem {
        std::string title;
        std::function<void()> action;
    };

    // The rows, in order: open the panel; pause, or resume when paused;
    // settings (","); the extra items; a separator and the message when there
    // is one; a separator; quit ("q").
    static std::vector<Item> items(bool paused, const std::optional<std::string>& message, std::size_t extraCount);

    // The picture of a mask, one pixel a point: opaque black ink on
    // transparent, for the tray to tint as a template. None for an empty mask.
    static raster::ImageRef image(const StatusIconMask& mask);

    // A close look at a mask: every ink pixel an 8 x 8 square inside a
    // two-pixel margin, twice side by side, white ink on a dark grey (0.12)
    // at the left and black ink on a light grey (0.92) at the right. None for
    // an empty mask.
    static raster::ImageRef preview(const StatusIconMask& mask);
    // Writes the preview of an icon's mask as a PNG file; whether it was written.
    static bool writePreview(StatusIcon icon, ArtLibrary& library, const std::filesystem::path& file);
};

}  // namespace kestrovan
