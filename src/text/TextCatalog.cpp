#include "text/TextCatalog.h"

#include "base/AtomicFile.h"
#include "base/Resources.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace kestrovan {

namespace {

constexpr std::size_t maxCatalogBytes = std::size_t{8} * 1024 * 1024;

// The entries of one file; none when it cannot be read or is not an object.
std::map<std::string, std::string, std::less<>> readTable(const std::filesystem::path& file) {
    std::map<std::string, std::string, std::less<>> entries;
    std::string bytes;
    if (readFileLimited(file, maxCatalogBytes, bytes)) {
        return entries;
    }
    const auto document = nlohmann::json::parse(bytes, nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        return entries;
    }
    for (const auto& [key, value] : document.items()) {
        if (value.is_string()) {
            entries.emplace(key, value.get<std::string>());
        }
    }
    return entries;
}

}  // namespace

TextCatalog TextCatalog::load(const std::filesystem::path& directory, std::string_view table,
                              const std::vector<std::string>& languages) {
    std::vector<std::string> order = languages;
    if (std::find(order.begin(), order.end(), developmentLanguage) == order.end()) {
        order.emplace_back(developmentLanguage);
    }
    TextCatalog catalog;
    // Most preferred first: an entry already present is kept.
    for (const auto& language : order) {
        if (language.empty() || language.find('/') != std::string::npos || language.find("..") != std::string::npos) {
            continue;
        }
        auto entries = readTable(directory / (std::string(table) + "." + language + ".json"));
        catalog.entries_.merge(entries);
    }
    return catalog;
}

std::filesystem::path TextCatalog::resourceDirectory() {
    return resourceRoot() / "catalogs";
}

const std::string* TextCatalog::find(std::string_view key) const {
    const auto found = entries_.find(key);
    return found == entries_.end() ? nullptr : &found->second;
}

}  // namespace kestrovan
