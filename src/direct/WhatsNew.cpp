/*
 * Compares the running build with the last one stored in the user defaults and hands over the
 * release notes once when the running one is newer. fromInfo gathers the build, version and notes
 * reader; the caller then sets `present` and calls afterGameStarted. The notes file is read only
 * when notes are due.
 */
#include "direct/WhatsNew.h"

#include "base/AtomicFile.h"
#include "base/JsonCodec.h"
#include "base/Resources.h"
#include "direct/EditionInfo.h"

#include <charconv>
#include <cmath>

namespace kestrovan {

namespace {

// Release notes are a page or two of text.
constexpr std::size_t maxNotesBytes = 256 * 1024;

// Takes a number stored as an integer or as a double: 7.0 gives 7, while 7.5 or a text gives none,
// which afterGameStarted treats as a first launch.
std::optional<std::int64_t> storedBuild(const UserDefaults& defaults) {
    const auto value = defaults.value(WhatsNew::lastBuildKey);
    if (!value) {
        return std::nullopt;
    }
    if (const auto* whole = std::get_if<std::int64_t>(&*value)) {
        return *whole;
    }
    if (const auto* number = std::get_if<double>(&*value)) {
        // Only an exact whole value in range counts.
        if (std::isfinite(*number) && std::trunc(*number) == *number && *number >= -9.2e18 && *number <= 9.2e18) {
            return static_cast<std::int64_t>(*number);
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::int64_t> WhatsNew::parseBuild(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // The sign is already cut off, so a second one is refused here: "--5" leaves "-5", which is
    // not all digits.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    // Read with the sign so that the lowest 64-bit number fits.
    std::string digits(negative ? "-" : "");
    digits.append(text);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Digits alone can still overflow: 9223372036854775808 is refused, but with a minus it is the
    // lowest value and passes.
    if (error != std::errc{} || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return value;
}

WhatsNew WhatsNew::fromInfo(const Json& info, std::shared_ptr<UserDefaults> defaults) {
    WhatsNew whatsNew;
    whatsNew.defaults = std::move(defaults);
    if (const auto build = EditionInfo::text(info, EditionInfo::buildKey)) {
        whatsNew.build = parseBuild(*build);
    }
    whatsNew.version = EditionInfo::text(info, EditionInfo::shortVersionKey).value_or("?");
    whatsNew.notes = []() -> std::optional<std::string> {
        const auto file = resourceFile("release-notes.md");
        std::string text;
        if (!file || readFileLimited(*file, maxNotesBytes, text)) {
            return std::nullopt;
        }
        return text;
    };
    return whatsNew;
}

void WhatsNew::afterGameStarted() const {
    if (!build || !defaults) {
        return;
    }
    const auto stored = storedBuild(*defaults);
    if (!stored) {
        defaults->setInteger(lastBuildKey, *build);
        return;
    }
    // An older build leaves the higher number in place: with 12 stored, running 11 and then 12
    // again shows nothing.
    if (*stored >= *build) {
        return;
    }
    // Stored before the notes are read, so missing or empty notes are not looked for again at the
    // next launch.
    defaults->setInteger(lastBuildKey, *build);
    const auto text = notes ? notes() : std::nullopt;
    if (!text) {
        return;
    }
    const auto blocks = ReleaseNotes::blocks(*text);
    if (!blocks.empty() && present) {
        present(version, blocks);
    }
}

}  // namespace kestrovan
