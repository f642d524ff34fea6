/*
 * Loads texts from one JSON file per language into a single map and looks them up by key. load()
 * reads the languages in order of preference and merges each table into the ones before, so the
 * first language that has a key supplies it. Both find() functions return pointers into that map,
 * valid only while the catalog lives unchanged.
 */
#include "text/TextCatalog.h"

#include "base/AtomicFile.h"
#include "base/Resources.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace kestrovan {

namespace {

constexpr std::size_t maxCatalogBytes = std::size_t{8} * 1024 * 1024;

// The entries of one file; none when it cannot be read or is not an object.
std::map<std::string, TextCatalog::Entry, std::less<>> readTable(const std::filesystem::path& file) {
    std::map<std::string, TextCatalog::Entry, std::less<>> entries;
    std::string bytes;
    // A true result means the read failed, which leaves the table empty.
    if (readFileLimited(file, maxCatalogBytes, bytes)) {
        return entries;
    }
    // With exceptions turned off, bad JSON comes back as a discarded value, checked next.
    const auto document = nlohmann::json::parse(bytes, nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        return entries;
    }
    for (const auto& [key, value] : document.items()) {
        if (value.is_string()) {
            entries.emplace(key, TextCatalog::Entry{value.get<std::string>(), std::nullopt});
        } else if (value.is_object() && value.contains("other") && value["other"].is_string()) {
            TextCatalog::Entry entry{value["other"].get<std::string>(), std::nullopt};
            if (value.contains("one") && value["one"].is_string()) {
                entry.one = value["one"].get<std::string>();
            }
            entries.emplace(key, std::move(entry));
        }
    }
    return entries;
}

}  // namespace

TextCatalog TextCatalog::load(const std::filesystem::path& directory, std::string_view table,
                              const std::vector<std::string>& languages) {
    std::vector<std::string> order = languages;
    if (std::find(order.begin(), order.end(), developmentLanguage) == order.end()) {
        // Added last, so English fills the remaining gaps: "de_DE", "de" becomes "de_DE", "de",
        // "en".
        order.emplace_back(developmentLanguage);
    }
    TextCatalog catalog;
    // Most preferred first: an entry already present is kept.
    for (const auto& language : order) {
        // The tag becomes part of a file name, so one that could lead to another folder is
        // skipped.
        if (language.empty() || language.find('/') != std::string::npos || language.find("..") != std::string::npos) {
            continue;
        }
        auto entries = readTable(directory / (std::string(table) + "." + language + ".json"));
        // merge moves over only entries whose key is still absent. Plural forms therefore stay
        // together in one language.
        catalog.entries_.merge(entries);
    }
    return catalog;
}

std::filesystem::path TextCatalog::resourceDirectory() {
    return resourceRoot() / "catalogs";
}

const std::string* TextCatalog::find(std::string_view key) const {
    const auto found = entries_.find(key);
    return found == entries_.end() ? nullptr : &found->second.other;
}

const std::string* TextCatalog::find(std::string_view key, std::int64_t count) const {
    const auto found = entries_.find(key);
    if (found == entries_.end()) {
        return nullptr;
    }
    const Entry& entry = found->second;
    // Only exactly 1 selects "one"; 0 and negative counts use "other".
    return count == 1 && entry.one ? &*entry.one : &entry.other;
}

}  // namespace kestrovan
