#pragma once

// The edition's release checks, run by "--self-check": is this build set up
// for the environment named after "--expect"? Each problem is one English
// sentence; none means the edition passes.

#include "base/JsonFwd.h"
#include "direct/DirectText.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrovan {

enum class ReleaseEnvironment { production, sandbox };

namespace DirectSelfCheck {

struct Expected {
    std::string bundleID;
    std::string feed;
    friend bool operator==(const Expected&, const Expected&) = default;

    static Expected of(ReleaseEnvironment environment);
};

// The environment after the first "--expect" of the whole command line.
std::optional<ReleaseEnvironment> expected(const std::vector<std::string>& arguments);

// The text of a catalog key, as DirectText::text gives it.
using TextLookup = std::function<std::string(DirectText::Key)>;

std::vector<std::string> failures(
    std::optional<ReleaseEnvironment> expect, const std::optional<std::string>& bundleID, const Json& info,
    const TextLookup& text = [](DirectText::Key key) { return DirectText::text(key); });

}  // namespace DirectSelfCheck
}  // namespace kestrovan
