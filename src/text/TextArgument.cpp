/*
 * Turns stored texts and typed values into finished strings. formatText walks the format once,
 * copying plain characters and replacing each placeholder with the argument it selects, and
 * formatPercent renders the percentages. Any mismatch between placeholder and argument ends the
 * whole call with no result, so a half-filled text never reaches the caller.
 */
#include "text/TextArgument.h"

#include <fmt/format.h>

#include <cmath>

namespace kestrovan {

// Percent and Text share "%@"; only Count needs the integer form.
std::string_view TextArgument::token() const {
    return std::holds_alternative<argument::Count>(*this) ? "%lld" : "%@";
}

std::string formatPercent(double fraction, const Locale&) {
    // Every catalog shipped today is written with English number style.
    const double scaled = fraction * 100;
    // Decides whether a decimal is needed after rounding to tenths: 0.135 gives 135, not a
    // multiple of ten, so "13.5%"; 0.2999 gives 300, so "30%".
    const double tenths = std::round(scaled * 10);
    if (std::isfinite(tenths) && std::fmod(tenths, 10.0) == 0) {
        // A tiny negative value rounds to minus zero; replacing it with 0.0 prevents "-0%".
        return fmt::format("{:.0f}%", tenths / 10 == 0 ? 0.0 : tenths / 10);
    }
    return fmt::format("{:.1f}%", scaled);
}

std::optional<std::string> formatText(std::string_view format, const std::vector<TextArgument>& arguments,
                                      const Locale& locale) {
    std::string out;
    out.reserve(format.size() + 16);
    std::size_t nextSequential = 0;
    std::size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        if (c != '%') {
            out.push_back(c);
            ++i;
            continue;
        }
        ++i;
        if (i < format.size() && format[i] == '%') {
            out.push_back('%');
            ++i;
            continue;
        }
        // Optional position "N$".
        std::size_t position = 0;
        std::size_t j = i;
        // At most three digits are read, which keeps the position small.
        while (j < format.size() && format[j] >= '0' && format[j] <= '9' && j - i < 3) {
            position = position * 10 + static_cast<std::size_t>(format[j] - '0');
            ++j;
        }
        std::size_t index = 0;
        if (j > i && j < format.size() && format[j] == '$') {
            if (position == 0) {
                return std::nullopt;
            }
            index = position - 1;
            // Moves past the position only once '$' is found. Otherwise i stays on the digit, so
            // "%5@" fails below as an unknown placeholder.
            i = j + 1;
        } else {
            // Positional placeholders do not advance this counter: in "%2$@ %@" the second one
            // takes the first argument.
            index = nextSequential++;
        }
        if (index >= arguments.size()) {
            return std::nullopt;
        }
        const TextArgument& argument = arguments[index];
        // With a trailing '%', i equals the size; substr then gives an empty view, which matches
        // no placeholder.
        const std::string_view rest = format.substr(i);
        if (rest.starts_with("@")) {
            i += 1;
            if (const auto* text = std::get_if<argument::Text>(&argument)) {
                out += text->value;
            } else if (const auto* percent = std::get_if<argument::Percent>(&argument)) {
                out += formatPercent(percent->value, locale);
            } else {
                return std::nullopt;
            }
        } else if (rest.starts_with("lld")) {
            i += 3;
            const auto* count = std::get_if<argument::Count>(&argument);
            if (count == nullptr) {
                return std::nullopt;
            }
            out += fmt::format("{}", count->value);
        } else {
            return std::nullopt;
        }
    }
    return out;
}

}  // namespace kestrovan
