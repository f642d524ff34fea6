/*
 * Logs first, because nothing runs after the abort.
 */
#include "base/Fatal.h"

#include "base/Log.h"

#include <cstdlib>

namespace kestrovan {

void fatal(std::string_view message) {
    writeToProgramLog({"Kestrovan", "fatal", LogLevel::error, message});
    std::abort();
}

}  // namespace kestrovan
