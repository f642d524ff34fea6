#pragma once

// The user's language choice, as the environment states it.

#include <string>
#include <vector>

namespace kestrovan {

struct Locale {
    // A language tag such as "en" or "de_DE"; empty means English.
    std::string identifier;

    // The locale of the environment (LC_ALL, LC_MESSAGES, LANG).
    static Locale current();

    bool operator==(const Locale&) const = default;
};

// The user's languages, most preferred first, from LANGUAGE (a colon list),
// then LC_ALL, LC_MESSAGES and LANG. Each entry gives its full tag and then its
// bare language ("de_DE.UTF-8" gives "de_DE", then "de"); "C" and "POSIX"
// are skipped. Duplicates are left out.
std::vector<std::string> preferredLanguages();

}  // namespace kestrovan
