#pragma once

// The edition's own texts, looked up by key in the catalog of its resource
// folder "Kestrovan_KestrovanDirect.bundle" (Localizable.<language>.json),
// apart from the game's catalogs.

#include "text/TextCatalog.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrovan::DirectText {

enum class Key {
    menuCheckForUpdates,
    settingsSection,
    settingsUpdates,
    settingsAutoCheck,
    settingsCheckNow,
    settingsVersion,
    settingsHelp,
    settingsSendFeedback,
    whatsNewTitle,
    whatsNewClose,
};

// Every key, in declaration order.
inline constexpr std::array<Key, 10> allKeys{
    Key::menuCheckForUpdates, Key::settingsSection, Key::settingsUpdates, Key::settingsAutoCheck,
    Key::settingsCheckNow,    Key::settingsVersion, Key::settingsHelp,    Key::settingsSendFeedback,
    Key::whatsNewTitle,       Key::whatsNewClose,
};

// The key's catalog name, e.g. "settings.help".
std::string_view rawValue(Key key);
// The key of a catalog name; none for any other text.
std::optional<Key> key(std::string_view rawValue);

inline constexpr std::string_view bundleName = "Kestrovan_KestrovanDirect.bundle";

// The first of `candidates` that holds the edition's folder, as that folder.
std::optional<std::filesystem::path> findBundle(const std::vector<std::filesystem::path>& candidates);
// The folders searched for the edition's folder, in order: the resource root,
// then the program's own folder.
std::vector<std::filesystem::path> bundleCandidates();
// The edition's folder, found on first use and kept; the program stops when
// there is none.
const std::filesystem::path& bundle();

// The catalog in use, read from bundle() in the user's languages on first use.
const TextCatalog& catalog();

// The key's text in `table`, or its raw value when the table has none.
std::string text(const TextCatalog& table, Key key);
// The key's text in the edition's catalog, or its raw value when it has none.
std::string text(Key key);

}  // namespace kestrovan::DirectText
