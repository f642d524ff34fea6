#pragma once

// A notice said once per program run: `said` is the flag kept for it.

#include "desktop/Notice.h"

#include <string_view>

namespace kestrovan {

inline void noticeOnce(bool& said, std::string_view text) {
    if (!said) {
        said = true;
        desktopNotice(text);
    }
}

}  // namespace kestrovan
