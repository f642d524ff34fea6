#pragma once

// Values substituted into catalog texts, and the formatter that fills them in.
//
// Catalog texts are data: they are never handed to printf. The formatter knows
// exactly the placeholders the catalogs use, "%@" (a text or a percentage) and
// "%lld" (a whole number), also in positional form ("%2$@", "%1$lld"), plus
// "%%" for a percent sign, and checks each against the argument it takes.

#include "text/Locale.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace kestrovan {

namespace argument {
// A fraction shown as a percentage: 0.25 is 25%.
struct Percent {
    double value = 0;
    bool operator==(const Percent&) const = default;
};
struct Count {
    std::int64_t value = 0;
    bool operator==(const Count&) const = default;
};
struct Text {
    std::string value;
    bool operator==(const Text&) const = default;
};
}  // namespace argument

struct TextArgument : std::variant<argument::Percent, argument::Count, argument::Text> {
    using variant::variant;

    static TextArgument percent(double fraction) { return argument::Percent{fraction}; }
    static TextArgument count(std::int64_t value) { return argument::Count{value}; }
    static TextArgument text(std::string value) { return argument::Text{std::move(value)}; }

    // The placeholder that takes this argument: "%@" or "%lld".
    std::string_view token() const;
};

// The arguments in order. Built one by one: GCC's -Wmaybe-uninitialized misreads the
// destruction of a braced list of these variants.
template <class... Arguments>
std::vector<TextArgument> textArguments(Arguments&&... values) {
    std::vector<TextArgument> list;
    list.reserve(sizeof...(values));
    (list.push_back(std::forward<Arguments>(values)), ...);
    return list;
}

// A percentage in the style of `locale`: 0.25 gives "25%", 0.135 "13.5%"
// (at most one digit after the point).
std::string formatPercent(double fraction, const Locale& locale);

// Fills `format` with `arguments`. Gives nothing when the format holds an
// unknown placeholder, names an argument that does not exist, or asks for a
// different kind of value than the argument holds.
std::optional<std::string> formatText(std::string_view format, const std::vector<TextArgument>& arguments,
                                      const Locale& locale);

}  // namespace kestrovan
