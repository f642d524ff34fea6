/*
 * Gives the edition's texts by key. The first text asked for sets off a chain: catalog loads its
 * table from the folder that bundle finds among bundleCandidates, and both results are kept for
 * later calls. Lookups go through rawValue, which ties a key to its catalog name; that name also
 * serves as the text when the table has no entry.
 */
#include "direct/DirectText.h"

#include "base/Fatal.h"
#include "base/Resources.h"
#include "text/Locale.h"

#include <system_error>

namespace kestrovan::DirectText {

std::string_view rawValue(Key key) {
    switch (key) {
        case Key::menuCheckForUpdates:
            return "menu.checkForUpdates";
        case Key::settingsSection:
            return "settings.section";
        case Key::settingsUpdates:
            return "settings.updates";
        case Key::settingsAutoCheck:
            return "settings.autoCheck";
        case Key::settingsCheckNow:
            return "settings.checkNow";
        case Key::settingsVersion:
            return "settings.version";
        case Key::settingsHelp:
            return "settings.help";
        case Key::settingsSendFeedback:
            return "settings.sendFeedback";
        case Key::whatsNewTitle:
            return "whatsNew.title";
        case Key::whatsNewClose:
            return "whatsNew.close";
    }
    return {};
}

std::optional<Key> key(std::string_view raw) {
    // Searching through rawValue keeps the two directions in step; a key left out of allKeys would
    // not be found.
    for (const Key candidate : allKeys) {
        if (rawValue(candidate) == raw) {
            return candidate;
        }
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> findBundle(const std::vector<std::filesystem::path>& candidates) {
    for (const auto& folder : candidates) {
        std::error_code error;
        const auto place = folder / bundleName;
        // With an error code, a folder that cannot be examined counts as no match instead of
        // throwing, and the search goes on.
        if (std::filesystem::is_directory(place, error)) {
            return place;
        }
    }
    return std::nullopt;
}

std::vector<std::filesystem::path> bundleCandidates() {
    std::vector<std::filesystem::path> candidates{resourceRoot()};
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    // Without a readable link the resource root stays the only candidate.
    if (!error) {
        candidates.push_back(program.parent_path());
    }
    return candidates;
}

const std::filesystem::path& bundle() {
    // The lambda runs once, on the first call, and relies on fatal not returning, since place is
    // empty then.
    static const std::filesystem::path found = [] {
        auto place = findBundle(bundleCandidates());
        if (!place) {
            fatal("unable to find bundle named Kestrovan_KestrovanDirect");
        }
        return std::move(*place);
    }();
    return found;
}

// Never destroyed, as the game's own catalogues: a text may still be asked
// for while exit() runs its handlers.
const TextCatalog& catalog() {
    static const TextCatalog& table =
        *new TextCatalog(TextCatalog::load(bundle(), "Localizable", preferredLanguages()));
    return table;
}

std::string text(const TextCatalog& table, Key key) {
    if (const std::string* stored = table.find(rawValue(key))) {
        return *stored;
    }
    return std::string(rawValue(key));
}

std::string text(Key key) {
    return text(catalog(), key);
}

}  // namespace kestrovan::DirectText
