#pragma once

// A table of texts by key, read from flat JSON objects, one file per
// language: <directory>/<table>.<language>.json, e.g. catalogs/game.en.json.

#include <filesystem>
#include <map>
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

    bool empty() const { return entries_.empty(); }

private:
    std::map<std::string, std::string, std::less<>> entries_;
};

}  // namespace kestrovan
