/*
 * Derives the user's languages from the environment. The first non-empty one of LC_ALL,
 * LC_MESSAGES and LANG gives the locale; preferredLanguages() puts the LANGUAGE list ahead of it
 * and follows each regional tag with its bare language, without repeats.
 */
#include "text/Locale.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace kestrovan {

namespace {

// "de_DE.UTF-8@euro" -> "de_DE"; "C" and "POSIX" -> "".
std::string languageTag(std::string_view value) {
    const auto end = value.find_first_of(".@");
    std::string tag(value.substr(0, end));
    if (tag == "C" || tag == "POSIX") {
        return {};
    }
    return tag;
}

const char* environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

}  // namespace

Locale Locale::current() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (const char* value = environment(name)) {
            // The first variable set decides even when it is "C": with LC_ALL=C the identifier is
            // empty and LANG is not consulted.
            return Locale{languageTag(value)};
        }
    }
    return Locale{};
}

std::vector<std::string> preferredLanguages() {
    std::vector<std::string> entries;
    if (const char* list = environment("LANGUAGE")) {
        std::string_view rest(list);
        while (!rest.empty()) {
            const auto colon = rest.find(':');
            entries.emplace_back(rest.substr(0, colon));
            rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
        }
    }
    if (const std::string tag = Locale::current().identifier; !tag.empty()) {
        entries.push_back(tag);
    }

    std::vector<std::string> languages;
    const auto add = [&languages](std::string tag) {
        if (!tag.empty() && std::find(languages.begin(), languages.end(), tag) == languages.end()) {
            languages.push_back(std::move(tag));
        }
    };
    for (const auto& entry : entries) {
        const std::string tag = languageTag(entry);
        add(tag);
        // LANGUAGE "de_AT:fr" with LANG "en_US.UTF-8" gives de_AT, de, fr, en_US, en. For "fr" the
        // cut changes nothing and add() drops the repeat.
        add(tag.substr(0, tag.find_first_of("_-")));
    }
    return languages;
}

}  // namespace kestrovan
