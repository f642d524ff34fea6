#include "text/UIText.h"

namespace kestrovan::UIText {

const TextCatalog& catalog() {
    static const TextCatalog table = TextCatalog::load(TextCatalog::resourceDirectory(), "ui", preferredLanguages());
    return table;
}

std::string text(const TextCatalog& table, std::string_view key, const std::vector<TextArgument>& arguments,
                 const Locale& locale) {
    const std::string* stored = table.find(key);
    if (stored == nullptr) {
        return std::string(key);
    }
    if (arguments.empty()) {
        return *stored;
    }
    if (auto filled = formatText(*stored, arguments, locale)) {
        return std::move(*filled);
    }
    return std::string(key);
}

std::string text(std::string_view key) {
    return text(catalog(), key, {}, Locale{});
}

std::string text(std::string_view key, const std::vector<TextArgument>& arguments, const Locale& locale) {
    return text(catalog(), key, arguments, locale);
}

}  // namespace kestrovan::UIText
