/*
 * Logs one prefixed line to standard error, the text bounded by its length.
 */
#include "desktop/Notice.h"

#include <cstdio>

namespace kestrovan {

void desktopNotice(std::string_view text) {
    std::fprintf(stderr, "kestrovan: %.*s\n", static_cast<int>(text.size()), text.data());
    std::fflush(stderr);
}

}  // namespace kestrovan
