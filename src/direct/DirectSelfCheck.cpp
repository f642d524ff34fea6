/*
 * Compares a build's identifier, information dictionary and texts with what a release for one
 * environment must have. expected reads the environment from the command line, Expected::of turns
 * it into the wanted identifier and feed address, and failures checks against them. A failed check
 * adds its sentence and the next one still runs; only a missing environment ends the run early.
 */
#include "direct/DirectSelfCheck.h"

#include "base/JsonCodec.h"
#include "direct/Base64.h"
#include "direct/EditionInfo.h"

#include <algorithm>

namespace kestrovan::DirectSelfCheck {

namespace {
constexpr std::string_view releaseIdentifier = "net.kestrovan.Kestrovan";
constexpr std::size_t ed25519KeyBytes = 32;
}  // namespace

Expected Expected::of(ReleaseEnvironment environment) {
    switch (environment) {
        case ReleaseEnvironment::production:
            return {std::string(releaseIdentifier), "https://kestrovan.net/updates/appcast.xml"};
        case ReleaseEnvironment::sandbox:
            return {std::string(releaseIdentifier) + ".test", "https://test.kestrovan.net/updates/test/appcast.xml"};
    }
    return {};
}

std::optional<ReleaseEnvironment> expected(const std::vector<std::string>& arguments) {
    const auto flag = std::find(arguments.begin(), arguments.end(), "--expect");
    // The second test keeps flag[1] below within the list when --expect is the last argument.
    if (flag == arguments.end() || flag + 1 == arguments.end()) {
        return std::nullopt;
    }
    if (flag[1] == "production") {
        return ReleaseEnvironment::production;
    }
    if (flag[1] == "sandbox") {
        return ReleaseEnvironment::sandbox;
    }
    return std::nullopt;
}

std::vector<std::string> failures(std::optional<ReleaseEnvironment> expect, const std::optional<std::string>& bundleID,
                                  const Json& info, const TextLookup& text) {
    if (!expect) {
        return {"--expect production or --expect sandbox is required"};
    }
    const Expected wanted = Expected::of(*expect);
    // A value that is not an object is checked as an empty one, so the lookups below still work
    // and report what is missing.
    const Json dictionary = info.is_object() ? info : Json::object();
    std::vector<std::string> found;

    if (bundleID != wanted.bundleID) {
        found.push_back("bundle id " + bundleID.value_or("none") + ", expected " + wanted.bundleID);
    }

    const auto feed = EditionInfo::text(dictionary, EditionInfo::feedKey);
    if (feed != wanted.feed) {
        found.push_back(std::string(EditionInfo::feedKey) + " " + feed.value_or("none") + ", expected " + wanted.feed);
    }

    const auto key = EditionInfo::text(dictionary, EditionInfo::publicKeyKey);
    const auto keyBytes = key ? decodeBase64(*key) : std::nullopt;
    // A 32-byte key takes 44 characters of base64, one of them padding; valid base64 of another
    // length fails too.
    if (!keyBytes || keyBytes->size() != ed25519KeyBytes) {
        found.push_back(std::string(EditionInfo::publicKeyKey) + " is not a base64 EdDSA public key");
    }

    for (const auto& flag : EditionInfo::updateFlags) {
        const auto entry = dictionary.find(std::string(flag.key));
        // The type is tested before the value is read, so the text "false" does not pass for a
        // Boolean.
        if (entry == dictionary.end() || !entry->is_boolean() || entry->get<bool>() != flag.value) {
            found.push_back(std::string(flag.key) + " must be " + (flag.value ? "true" : "false"));
        }
    }

    for (const std::string_view absent : EditionInfo::absentKeys) {
        if (dictionary.contains(std::string(absent))) {
            found.push_back(std::string(absent) + " must not be set");
        }
    }

    for (const DirectText::Key catalogKey : DirectText::allKeys) {
        // DirectText::text answers with the raw value when the catalog lacks a key, so equality
        // marks a missing one. The first is enough, as the sentence names no key.
        if (text(catalogKey) == DirectText::rawValue(catalogKey)) {
            found.emplace_back("the KestrovanDirect text catalog is missing a key");
            break;
        }
    }
    return found;
}

}  // namespace kestrovan::DirectSelfCheck
