/*
 * Reads the edition's information dictionary and puts the build's feed address and public key into
 * it. live does this once, on first use, and keeps the result, so a later change to the file is
 * not seen through it. text then picks single entries out of such a dictionary.
 */
#include "direct/EditionInfo.h"

#include "base/AtomicFile.h"
#include "base/JsonCodec.h"
#include "base/Resources.h"

#ifndef KESTROVAN_UPDATE_FEED
#define KESTROVAN_UPDATE_FEED ""
#endif
#ifndef KESTROVAN_UPDATE_PUBLIC_KEY
#define KESTROVAN_UPDATE_PUBLIC_KEY ""
#endif

namespace kestrovan::EditionInfo {

namespace {
// The dictionary is a handful of short entries.
constexpr std::size_t maxFileBytes = 64 * 1024;
}  // namespace

BuildSettings buildSettings() {
    return {KESTROVAN_UPDATE_FEED, KESTROVAN_UPDATE_PUBLIC_KEY};
}

Json load(const std::filesystem::path& file, const BuildSettings& settings) {
    Json info = Json::object();
    std::string bytes;
    // A false result is the case where the bytes were read; otherwise info stays an empty object.
    if (!readFileLimited(file, maxFileBytes, bytes)) {
        Json parsed = parseWithinDepth(bytes, 4);
        if (parsed.is_object()) {
            info = std::move(parsed);
        }
    }
    // Erased even when the build has no value of its own, so such a build ends up without the
    // entry.
    info.erase(std::string(feedKey));
    info.erase(std::string(publicKeyKey));
    if (!settings.feed.empty()) {
        info[std::string(feedKey)] = settings.feed;
    }
    if (!settings.publicKey.empty()) {
        info[std::string(publicKeyKey)] = settings.publicKey;
    }
    return info;
}

const Json& live() {
    static const Json info = load(resourceRoot() / "Info.json", buildSettings());
    return info;
}

std::optional<std::string> text(const Json& info, std::string_view key) {
    if (!info.is_object()) {
        return std::nullopt;
    }
    const auto found = info.find(std::string(key));
    if (found == info.end() || !found->is_string()) {
        return std::nullopt;
    }
    return found->get<std::string>();
}

}  // namespace kestrovan::EditionInfo
