#pragma once

// A table of texts by key, read from flat JSON objects, one file per
// language: <directory>/<table>.<language>.json, e.g. catalogs/game.en.json.
// A text that depends on a count may be stored as its plural forms,
// {"one": "%lld rune", "other": "%lld runes"}; "other" is its text.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrovan {

class TextCatalog {
public:
    // The language every catalog is complete in.
    static constexpr std::string_view developmentLanguage = "en";

    TextCatalog() = default;

    // Reads the table in `languages` (most preferred first) and in the
    // development language; a key missing in a preferred language falls back
    // to the next one. Missing, unreadable or damaged files are skipped, so
    // the result may be empty; entries whose value is not a text are skipped.
    static TextCatalog load(const std::filesystem::path& directory, std::string_view table,
                            const std::vector<std::string>& languages);

    // The folder of the catalogs shipped with the program.
    static std::filesystem::path resourceDirectory();

    // The text under `key`, or nullptr.
    const std::string* find(std::string_view key) const;
    // The text under `key` for an amount of `count`: its "one" form for 1
    // where it has one, else its text.
    const std::string* find(std::string_view key, std::int64_t count) const;

    bool empty() const { return entries_.empty(); }

    struct Entry {
        std::string other;
        std::optional<std::string> one;
    };

private:
    std::map<std::string, Entry, std::less<>> entries_;
};

}  // namespace kestrovan
