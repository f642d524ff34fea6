#pragma once

// The one line an adaptor writes when the system service it stands for is
// missing, so that the program's log says why sleep, lock or idle time go
// unnoticed.

#include <string_view>

namespace kestrovan {

// Writes "kestrovan: <text>" and a line feed to standard error.
void desktopNotice(std::string_view text);

}  // namespace kestrovan
