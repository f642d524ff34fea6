/*
 * Makes a scene command readable in GoogleTest output, which finds PrintTo by argument-dependent
 * lookup: it writes the name of the variant's active alternative, then the slot and other details
 * where the alternative has them.
 */
#pragma once

// Readable scene commands in test failures.

#include "scene/SceneCommand.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace kestrovan {

inline std::string commandName(const SceneCommand& c) {
    return std::visit(
        [](const auto& alternative) {
            int status = 0;
            std::unique_ptr<char, void (*)(void*)> name(
                abi::__cxa_demangle(typeid(alternative).name(), nullptr, nullptr, &status), std::free);
            // The demangled buffer is read only when status is 0; otherwise the raw type name
            // serves.
            std::string text = status == 0 ? name.get() : typeid(alternative).name();
            // Cutting after the last colon turns a::b::Number into Number.
            const auto colon = text.rfind(':');
            return colon == std::string::npos ? text : text.substr(colon + 1);
        },
        static_cast<const SceneCommand::variant&>(c));
}

inline void PrintTo(const SceneCommand& c, std::ostream* os) {
    *os << commandName(c);
    std::visit(
        [os](const auto& alternative) {
            using C = std::decay_t<decltype(alternative)>;
            // Number must be tested before the general slot branch: its slot is optional and needs
            // unwrapping, with nil for an empty one.
            if constexpr (std::is_same_v<C, command::Number>) {
                *os << "(slot " << (alternative.slot ? std::to_string(*alternative.slot) : "nil") << ", value "
                    << alternative.value << ", style " << static_cast<int>(alternative.style.kind()) << ")";
            } else if constexpr (requires { alternative.slot; }) {
                *os << "(" << alternative.slot << ")";
            }
        },
        static_cast<const SceneCommand::variant&>(c));
}

}  // namespace kestrovan
