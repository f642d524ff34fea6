#pragma once

// The edition's information dictionary: the typed JSON file Info.json in the
// resource root, keyed by these names. Values keep their JSON types, so a
// switch written as the text "false" is not a Boolean.
//
//   CFBundleShortVersionString  text   the version people read, "0.1.0"
//   CFBundleVersion             text   the build number, whole decimal
//   CFBundleIdentifier          text   the program's identifier
//   UpdateFeedURL               text   the HTTPS address of the update feed
//   UpdatePublicEDKey           text   base64 of the 32-byte Ed25519 public key
//                                      that signs every update
//   UpdateSendsSystemProfile            false: no system profile is ever sent
//   UpdateInstallsSilently              false: nothing installs unasked
//   UpdateAllowsAutomaticInstalls       false: the user cannot turn that on
//   UpdateInstallsThroughLauncher       true: the verified file is handed to
//                                       the user, never run by the updater
//   UpdateChecksAutomaticallyPreset     must be absent: the user decides
//   UpdateDownloadsThroughService       must be absent: we download ourselves
//
// The feed address and the public key are fixed when the program is built
// (the CMake options KESTROVAN_UPDATE_FEED and KESTROVAN_UPDATE_PUBLIC_KEY);
// the file's own entries for them are dropped when it is read, so editing the
// installed file cannot redirect updates or swap the signing key.

#include "base/JsonFwd.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kestrovan::EditionInfo {

inline constexpr std::string_view shortVersionKey = "CFBundleShortVersionString";
inline constexpr std::string_view buildKey = "CFBundleVersion";
inline constexpr std::string_view identifierKey = "CFBundleIdentifier";
inline constexpr std::string_view feedKey = "UpdateFeedURL";
inline constexpr std::string_view publicKeyKey = "UpdatePublicEDKey";

struct Flag {
    std::string_view key;
    bool value;
};

// The four switches, each with the value a release must give it.
inline constexpr std::array<Flag, 4> updateFlags{{
    {"UpdateSendsSystemProfile", false},
    {"UpdateInstallsSilently", false},
    {"UpdateAllowsAutomaticInstalls", false},
    {"UpdateInstallsThroughLauncher", true},
}};

// The entries a release must not set at all.
inline constexpr std::array<std::string_view, 2> absentKeys{
    "UpdateChecksAutomaticallyPreset",
    "UpdateDownloadsThroughService",
};

// What the build fixed: the feed address and public key, empty when the
// build was made without them.
struct BuildSettings {
    std::string feed;
    std::string publicKey;
};
BuildSettings buildSettings();

// The dictionary of the file at `file` with `settings` applied: an object,
// empty when the file is missing, unreadable, not JSON or not an object.
Json load(const std::filesystem::path& file, const BuildSettings& settings);

// The program's dictionary: Info.json of the resource root with the build's
// settings, read once.
const Json& live();

// The text under `key`, or none when it is missing or not a text.
std::optional<std::string> text(const Json& info, std::string_view key);

}  // namespace kestrovan::EditionInfo
