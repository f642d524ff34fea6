#pragma once

// Look-up of the interface's texts ("ui.<area>.<name>") in the UI catalog.
// A text with arguments holds its own placeholders.

#include "text/Locale.h"
#include "text/TextArgument.h"
#include "text/TextCatalog.h"

#include <string>
#include <string_view>
#include <vector>

namespace kestrovan::UIText {

// The stored text, unformatted, or `key` itself when the catalog has none.
std::string text(std::string_view key);

// With arguments the stored text is filled with them for `locale`; without,
// it is returned as stored. A missing text, or one whose placeholders do not
// fit the arguments, gives `key`.
std::string text(std::string_view key, const std::vector<TextArgument>& arguments,
                 const Locale& locale = Locale::current());

// The same look-up in a given catalog (tests, tools).
std::string text(const TextCatalog& catalog, std::string_view key, const std::vector<TextArgument>& arguments,
                 const Locale& locale);

// The catalog in use: "ui" from the program's resources in the user's
// languages, read once on first use.
const TextCatalog& catalog();

}  // namespace kestrovan::UIText
