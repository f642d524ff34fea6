/*
 * Runs the self-check of the direct edition against hand-made info entries, command lines and text
 * lookups, and compares the failure sentences word for word and in order. Most self-check tests
 * start from an entry set that passes, break something in it and look at which sentences appear.
 * The later tests cover what the check rests on: the text catalog and the search for its bundle,
 * the loading of the info file with the build's settings, and the feedback link. The file tests
 * work in the temporary folder under names holding the process id, so that parallel runs don't
 * meet.
 */
#include "base/JsonCodec.h"
#include "direct/Base64.h"
#include "direct/DirectLinks.h"
#include "direct/DirectSelfCheck.h"
#include "direct/DirectText.h"
#include "direct/EditionInfo.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace kestrovan {
namespace {

using DirectText::Key;

// base64 of 32 bytes.
const std::string goodKey = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=";

// Takes the feed from Expected and the switches from the updateFlags table, the same sources the
// edition uses, so a change there needs no change here. Tests that want a failure alter the
// returned copy.
Json goodInfo(ReleaseEnvironment environment) {
    Json info = Json::object();
    info["UpdateFeedURL"] = DirectSelfCheck::Expected::of(environment).feed;
    info["UpdatePublicEDKey"] = goodKey;
    for (const auto& flag : EditionInfo::updateFlags) {
        info[std::string(flag.key)] = flag.value;
    }
    return info;
}

// The prefix matters: a lookup that gives back the bare key counts as a missing text, so a
// complete catalog has to answer with something else.
std::string completeText(Key key) {
    return "text of " + std::string(DirectText::rawValue(key));
}

std::vector<std::string> check(std::optional<ReleaseEnvironment> expect, const Json& info,
                               DirectSelfCheck::TextLookup text = completeText) {
    // Passes the bundle id that belongs to the expected environment, so no sentence about the id
    // can come from here. Tests about a wrong or absent id call failures() directly.
    const auto id = expect ? std::optional(DirectSelfCheck::Expected::of(*expect).bundleID) : std::nullopt;
    return DirectSelfCheck::failures(expect, id, info, text);
}

TEST(DirectSelfCheck, ReadsTheFirstExpectOnly) {
    using Args = std::vector<std::string>;
    EXPECT_EQ(DirectSelfCheck::expected(Args{"kestrovan", "--self-check"}), std::nullopt);
    // The flag is the last argument, so there is no value to read after it.
    EXPECT_EQ(DirectSelfCheck::expected(Args{"kestrovan", "--expect"}), std::nullopt);
    // An unknown name gives the same result as no flag at all.
    EXPECT_EQ(DirectSelfCheck::expected(Args{"kestrovan", "--expect", "staging"}), std::nullopt);
    // Reading stops at the first pair: sandbox wins and the later production is ignored.
    EXPECT_EQ(DirectSelfCheck::expected(Args{"k", "--expect", "sandbox", "--expect", "production"}),
              ReleaseEnvironment::sandbox);
    EXPECT_EQ(DirectSelfCheck::expected(Args{"k", "--expect", "production"}), ReleaseEnvironment::production);
}

TEST(DirectSelfCheck, WithoutExpectReportsOnlyThat) {
    // The missing bundle id and the empty info would bring sentences of their own, but without an
    // environment there is nothing to compare them with, so the one sentence stands alone.
    EXPECT_EQ(DirectSelfCheck::failures(std::nullopt, std::nullopt, Json::object(), completeText),
              std::vector<std::string>{"--expect production or --expect sandbox is required"});
}

TEST(DirectSelfCheck, AGoodBuildPassesForItsOwnEnvironmentOnly) {
    for (const auto environment : {ReleaseEnvironment::production, ReleaseEnvironment::sandbox}) {
        EXPECT_TRUE(check(environment, goodInfo(environment)).empty());
    }
    const auto production = DirectSelfCheck::Expected::of(ReleaseEnvironment::production);
    const auto sandbox = DirectSelfCheck::Expected::of(ReleaseEnvironment::sandbox);
    EXPECT_EQ(sandbox.bundleID, production.bundleID + ".test");
    EXPECT_TRUE(production.feed.ends_with("/updates/appcast.xml"));
    EXPECT_TRUE(sandbox.feed.ends_with("/updates/test/appcast.xml"));

    // A production build checked as a sandbox one.
    const auto found = DirectSelfCheck::failures(ReleaseEnvironment::sandbox, production.bundleID,
                                                 goodInfo(ReleaseEnvironment::production), completeText);
    // Just two sentences: goodInfo gives both environments the same key and switches, so only the
    // id and the feed differ.
    EXPECT_EQ(found, (std::vector<std::string>{
                         "bundle id " + production.bundleID + ", expected " + sandbox.bundleID,
                         "UpdateFeedURL " + production.feed + ", expected " + sandbox.feed,
                     }));
}

// The vectors are compared element by element, so this also fixes the order: bundle id, feed, key,
// then the switches.
TEST(DirectSelfCheck, ReportsEachBrokenEntryInOrder) {
    Json info = goodInfo(ReleaseEnvironment::production);
    // An absent entry is reported as "none" in the place of its value.
    info.erase("UpdateFeedURL");
    info["UpdatePublicEDKey"] = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHg==";  // 31 bytes
    info["UpdateSendsSystemProfile"] = "false";                                  // a text, not a Boolean
    info.erase("UpdateInstallsThroughLauncher");
    // Even false is refused for this entry: its presence is the failure, not its value.
    info["UpdateDownloadsThroughService"] = false;
    const auto found = DirectSelfCheck::failures(ReleaseEnvironment::production, std::nullopt, info, completeText);
    const auto expected = DirectSelfCheck::Expected::of(ReleaseEnvironment::production);
    EXPECT_EQ(found, (std::vector<std::string>{
                         "bundle id none, expected " + expected.bundleID,
                         "UpdateFeedURL none, expected " + expected.feed,
                         "UpdatePublicEDKey is not a base64 EdDSA public key",
                         "UpdateSendsSystemProfile must be false",
                         "UpdateInstallsThroughLauncher must be true",
                         "UpdateDownloadsThroughService must not be set",
                     }));
}

// The length of the text can't decide: 31, 32 and 33 bytes all take 44 characters in base64, with
// two, one and no padding signs. The check has to count the decoded bytes. The last two cases hold
// the right bytes but are spelled in a way the strict decoder refuses.
TEST(DirectSelfCheck, AcceptsOnlyA32BytePublicKeyInStrictBase64) {
    const std::vector<std::pair<std::string, bool>> cases{
        {goodKey, true},
        {"AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHg==", false},      // 31 bytes
        {"AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gIQ==", false},  // 34 bytes
        {"AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8g", false},      // 33 bytes
        {"AAECAwQFBgcICQoLDA0ODxAREh\nMUFRYXGBkaGxwdHh8=", false},    // a line break
        {"AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8", false},       // no padding
    };
    for (const auto& [key, passes] : cases) {
        Json info = goodInfo(ReleaseEnvironment::production);
        info["UpdatePublicEDKey"] = key;
        EXPECT_EQ(check(ReleaseEnvironment::production, info).empty(), passes) << key;
    }
    Json number = goodInfo(ReleaseEnvironment::production);
    // A number where a text belongs gives the one sentence about the key, even though 32 is the
    // wanted byte count.
    number["UpdatePublicEDKey"] = 32;
    EXPECT_EQ(check(ReleaseEnvironment::production, number).size(), 1U);
    EXPECT_EQ(decodeBase64("AQ=="), (std::vector<std::uint8_t>{1}));
    // Two characters carry 12 bits, of which a single byte uses 8. In "AQ==" the 4 left over are
    // zero; in "AR==" the last of them is set, so the text is refused and a byte has one accepted
    // spelling.
    EXPECT_EQ(decodeBase64("AR=="), std::nullopt);  // stray bits under the padding
}

TEST(DirectSelfCheck, MissingCatalogKeysGiveOneSentence) {
    // Answers two keys with their own raw names, the sign of a missing text, and leaves the others
    // complete. The result must still be one sentence, not one for each key.
    const auto twoMissing = [](Key key) {
        if (key == Key::settingsHelp || key == Key::whatsNewClose) {
            return std::string(DirectText::rawValue(key));
        }
        return completeText(key);
    };
    EXPECT_EQ(check(ReleaseEnvironment::production, goodInfo(ReleaseEnvironment::production), twoMissing),
              std::vector<std::string>{"the KestrovanDirect text catalog is missing a key"});
}

TEST(DirectText, ShippedCatalogIsCompleteAndKeysAreClosed) {
    for (const Key key : DirectText::allKeys) {
        // A text equal to its raw key would mean that the catalog has no entry for it.
        EXPECT_NE(DirectText::text(key), DirectText::rawValue(key)) << DirectText::rawValue(key);
        EXPECT_EQ(DirectText::key(DirectText::rawValue(key)), key);
    }
    EXPECT_EQ(DirectText::rawValue(Key::settingsHelp), "settings.help");
    EXPECT_EQ(DirectText::key("ui.tab.settings"), std::nullopt);
    // With an empty catalog the lookup falls back to the raw key; the self-check relies on this to
    // notice a gap.
    EXPECT_EQ(DirectText::text(TextCatalog{}, Key::settingsHelp), "settings.help");
    // The shipped edition passes its own catalog check.
    EXPECT_TRUE(check(ReleaseEnvironment::production, goodInfo(ReleaseEnvironment::production), [](Key key) {
                    return DirectText::text(key);
                }).empty());
}

TEST(DirectText, FindsTheBundleInTheFirstFolderThatHoldsIt) {
    const auto root =
        std::filesystem::path(::testing::TempDir()) / ("direct-bundle-search-" + std::to_string(::getpid()));
    // Clears what an earlier run with the same process id may have left, since an old bundle under
    // "resources" would change the result.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "resources");
    std::filesystem::create_directories(root / "program" / DirectText::bundleName);
    // The first folder exists but lacks the bundle, so the search has to go on to the second.
    EXPECT_EQ(DirectText::findBundle({root / "resources", root / "program"}),
              root / "program" / DirectText::bundleName);
    EXPECT_EQ(DirectText::findBundle({root / "resources"}), std::nullopt);
    std::filesystem::remove_all(root);
}

TEST(EditionInfo, TheBuildFixesFeedAndKey) {
    const auto file =
        std::filesystem::path(::testing::TempDir()) / ("direct-info-" + std::to_string(::getpid()) + ".json");
    // The stream is a temporary and closes at the end of this statement, so the text is on disk
    // before load() reads it.
    std::ofstream(file) << R"({"CFBundleVersion": "7", "UpdateFeedURL": "https://elsewhere.test/feed.xml"})";
    // Empty build settings remove the file's own feed instead of letting it through: the feed
    // comes from the build or not at all.
    const Json without = EditionInfo::load(file, {});
    EXPECT_EQ(EditionInfo::text(without, "CFBundleVersion"), "7");
    EXPECT_FALSE(without.contains("UpdateFeedURL"));
    const Json with = EditionInfo::load(file, {"https://kestrovan.net/updates/appcast.xml", goodKey});
    EXPECT_EQ(EditionInfo::text(with, "UpdateFeedURL"), "https://kestrovan.net/updates/appcast.xml");
    EXPECT_EQ(EditionInfo::text(with, "UpdatePublicEDKey"), goodKey);

    // Opening the stream again empties the file first, so only the broken JSON is left. load()
    // answers it with an empty object.
    std::ofstream(file) << "[1, 2";
    EXPECT_EQ(EditionInfo::load(file, {}), Json::object());
    std::filesystem::remove(file);
}

TEST(DirectText, ShippedInfoHasTheFixedSwitches) {
    const Json info = EditionInfo::load(std::filesystem::path(KESTROVAN_RESOURCE_DIR) / "Info.json", {});
    // The additions go into a copy, so that `info` still lacks the feed and key for the second
    // half of the test.
    Json withBuild = info;
    withBuild["UpdateFeedURL"] = DirectSelfCheck::Expected::of(ReleaseEnvironment::production).feed;
    withBuild["UpdatePublicEDKey"] = goodKey;
    EXPECT_TRUE(DirectSelfCheck::failures(ReleaseEnvironment::production, EditionInfo::text(info, "CFBundleIdentifier"),
                                          withBuild, completeText)
                    .empty());
    // Without the build's settings, the check says what is missing.
    EXPECT_EQ(DirectSelfCheck::failures(ReleaseEnvironment::production, EditionInfo::text(info, "CFBundleIdentifier"),
                                        info, completeText),
              (std::vector<std::string>{
                  "UpdateFeedURL none, expected " + DirectSelfCheck::Expected::of(ReleaseEnvironment::production).feed,
                  "UpdatePublicEDKey is not a base64 EdDSA public key"}));
}

TEST(DirectLinks, FeedbackCarriesVersionAndSystem) {
    // An absent version leaves out "v" altogether, while the empty one below keeps "v=". A patch
    // number of zero is dropped: 15.0.0 becomes 15.0, but 14.6.1 stays whole.
    EXPECT_EQ(DirectLinks::feedback(std::nullopt, {15, 0, 0}), "https://kestrovan.net/feedback?os=15.0");
    EXPECT_EQ(DirectLinks::feedback("1.2", {14, 6, 1}), "https://kestrovan.net/feedback?v=1.2&os=14.6.1");
    EXPECT_EQ(DirectLinks::feedback("", {6, 1, 0}), "https://kestrovan.net/feedback?v=&os=6.1");
    // Unescaped, the "&" would end the version and begin another parameter.
    EXPECT_EQ(DirectLinks::feedback("1.0 beta&x", {6, 1, 0}), "https://kestrovan.net/feedback?v=1.0%20beta%26x&os=6.1");
    // Parsing ends at the dash, so the kernel's suffix is ignored. Parts that are absent count as
    // zero, as the next two lines show.
    EXPECT_EQ(parseSystemVersion("6.1.0-13-amd64"), (SystemVersion{6, 1, 0}));
    EXPECT_EQ(parseSystemVersion("5.15"), (SystemVersion{5, 15, 0}));
    EXPECT_EQ(parseSystemVersion("x"), (SystemVersion{0, 0, 0}));
}

}  // namespace
}  // namespace kestrovan
