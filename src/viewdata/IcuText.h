#pragma once

// The two conversions between the game's texts and ICU's that the panel's
// formatting needs.

#include "text/Locale.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <string>

namespace kestrovan {

// The ICU locale of a language tag; English when the tag is empty.
inline icu::Locale icuLocale(const Locale& locale) {
    return icu::Locale(locale.identifier.empty() ? "en" : locale.identifier.c_str());
}

inline std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

}  // namespace kestrovan
