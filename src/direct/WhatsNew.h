#pragma once

// Once per launch: are this build's release notes due? They are after an
// update, that is when the build last handled is older than the running one.
// The last handled build is stored under "whatsNew.lastBuild".

#include "base/JsonFwd.h"
#include "direct/ReleaseNotes.h"
#include "platform/UserDefaults.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrovan {

struct WhatsNew {
    static constexpr std::string_view lastBuildKey = "whatsNew.lastBuild";

    std::shared_ptr<UserDefaults> defaults;
    // The running build's number; none when it does not read as one.
    std::optional<std::int64_t> build;
    // The version shown in the title.
    std::string version;
    // The release notes, or none.
    std::function<std::optional<std::string>()> notes;
    // Shows the notes of a version.
    std::function<void(const std::string& version, const std::vector<ReleaseNotes::Block>& notes)> present;

    // Over the program's information dictionary and the notes resource
    // "release-notes.md"; `present` is left to the caller.
    static WhatsNew fromInfo(const Json& info, std::shared_ptr<UserDefaults> defaults);

    // A whole decimal number with an optional sign, in the 64-bit range.
    static std::optional<std::int64_t> parseBuild(std::string_view text);

    // Stores the running build and presents its notes when the stored build
    // is older; a first launch only stores it.
    void afterGameStarted() const;
};

}  // namespace kestrovan
