#pragma once

// The one way to stop on a programming error: the message goes to the program's
// log as an error, then the program aborts.

#include <string_view>

namespace kestrovan {

[[noreturn]] void fatal(std::string_view message);

}  // namespace kestrovan
