/*
 * Checks a store of typed values kept in a JSON file. Each entry is an object with one member,
 * whose name gives the type and whose value holds the data. Most tests write through one store and
 * then read the file with a second one or as plain text, so they check what reached the disk and
 * not just what is in memory. Damage is handled at two levels: a file that is no JSON object is
 * moved aside whole, while a single unreadable entry is kept and written back.
 */
#include "platform/FileUserDefaults.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <thread>

namespace kestrovan {
namespace {

using testing::TempFolder;

TEST(FileUserDefaultsTest, ValuesKeepTheirTypesAcrossAReload) {
    TempFolder folder;
    // Nothing here creates the Kestrovan subfolder, so the store has to do it.
    const auto file = folder.path() / "Kestrovan" / "defaults.json";
    // The type is named in each case so that no implicit conversion picks another. 3.0 must come
    // back as a double and not an integer, and the smallest integer and 0.1 + 0.2 must survive as
    // text without loss.
    const std::vector<std::pair<std::string, DefaultsValue>> cases = {
        {"display.showStrip", DefaultsValue(std::in_place_type<bool>, false)},
        {"a.integer", DefaultsValue(std::in_place_type<std::int64_t>, std::numeric_limits<std::int64_t>::min())},
        {"a.wholeDouble", DefaultsValue(std::in_place_type<double>, 3.0)},
        {"sky.latitude", DefaultsValue(std::in_place_type<double>, 0.1 + 0.2)},
        {"display.side", DefaultsValue(std::in_place_type<std::string>, "left \"ü\"\n")},
        {"a.emptyText", DefaultsValue(std::in_place_type<std::string>, "")},
        {"spirits.grant.codex", DefaultsValue(std::in_place_type<Bytes>, Bytes{0, 255, 10, 13, 34, 92})},
        {"a.emptyData", DefaultsValue(std::in_place_type<Bytes>, Bytes{})},
        {"a.twoBytes", DefaultsValue(std::in_place_type<Bytes>, Bytes{1, 2})},
    };
    {
        FileUserDefaults defaults(file);
        for (const auto& [key, value] : cases) {
            defaults.set(key, value);
        }
        defaults.setString("removed.later", "x");
        defaults.remove("removed.later");
        EXPECT_FALSE(defaults.lastWriteError());
    }
    FileUserDefaults reloaded(file);
    for (const auto& [key, value] : cases) {
        EXPECT_EQ(reloaded.value(key), std::optional(value)) << key;
    }
    EXPECT_FALSE(reloaded.value("removed.later"));
    // Typed reads answer only for the stored type.
    EXPECT_EQ(reloaded.doubleValue("a.wholeDouble"), 3.0);
    EXPECT_FALSE(reloaded.integer("a.wholeDouble"));
    EXPECT_FALSE(reloaded.string("spirits.grant.codex"));
    EXPECT_TRUE(reloaded.setAside().empty());
}

// Only a file with no entries to read is set aside.
TEST(FileUserDefaultsTest, AFileThatIsNotAJsonObjectIsSetAsideAndTheStoreStartsEmpty) {
    const std::vector<std::string> damaged = {
        "{\"display.side\": {\"string\": \"left\"",  // cut short
        "[1, 2]",                                    // not an object
        "",
    };
    for (const auto& content : damaged) {
        TempFolder folder;
        const auto file = folder.path() / "defaults.json";
        testing::writeText(file, content);
        FileUserDefaults defaults(file);
        // Nothing is salvaged from the cut-off text, even though the key and its value can be made
        // out in it.
        EXPECT_FALSE(defaults.value("display.side")) << content;
        ASSERT_FALSE(defaults.setAside().empty()) << content;
        EXPECT_EQ(defaults.setAside().parent_path(), folder.path());
        // Only the start of the name is fixed; rfind with position 0 tests for a prefix.
        EXPECT_EQ(defaults.setAside().filename().string().rfind("defaults.json.broken-", 0), 0u);
        EXPECT_EQ(testing::readText(defaults.setAside()), content);

        // The store must stay usable: the new value goes into a fresh file under the old name, and
        // the copy set aside keeps its content.
        defaults.setInteger("a", 7);
        EXPECT_EQ(FileUserDefaults(file).integer("a"), 7);
        EXPECT_EQ(testing::readText(defaults.setAside()), content);
    }
}

// A value the store cannot read (damaged, or of a type a newer build wrote)
// costs only itself: the other entries, the agents' grants among them, are
// read, and the unread ones go back into the file as they were until their
// key is set or removed.
TEST(FileUserDefaultsTest, AnUnreadableEntryCostsOnlyItselfAndIsWrittenBack) {
    TempFolder folder;
    const auto file = folder.path() / "defaults.json";
    // Each entry fails in its own way: text under bool, a fraction under integer, data that does
    // not decode, an unknown type name, a value without a type, and two types at once.
    const nlohmann::json unread = {
        {"example.broken", {{"bool", "yes"}}},
        {"a.fraction", {{"integer", 1.5}}},
        {"a.data", {{"data", "not base64!"}}},
        {"newer.colour", {{"colour", {{"r", 1}, {"g", 0.5}}}}},
        {"a.bare", 12},
        {"a.twoMembers", {{"bool", true}, {"string", "x"}}},
    };
    nlohmann::json content = unread;
    content["spirits.grant.claudeCode"] = {{"data", "AAEC"}};
    content["display.side"] = {{"string", "left"}};
    content["display.showStrip"] = {{"bool", false}};
    testing::writeText(file, content.dump(1));

    const auto fileNow = [&file] { return nlohmann::json::parse(testing::readText(file)); };
    {
        FileUserDefaults defaults(file);
        EXPECT_TRUE(defaults.setAside().empty());
        EXPECT_EQ(defaults.data("spirits.grant.claudeCode"), (Bytes{0, 1, 2}));
        EXPECT_EQ(defaults.string("display.side"), "left");
        EXPECT_EQ(defaults.boolValue("display.showStrip"), false);
        for (const auto& [key, value] : unread.items()) {
            EXPECT_FALSE(defaults.value(key)) << key << " reads as absent, so its fallback applies";
        }
        // Setting an unrelated key makes the store write the file again, the moment at which
        // unread entries could get lost.
        defaults.setString("whatsNew.lastBuild", "42");
    }
    // Parsed JSON is compared, so the order of keys and the spacing in the file do not matter.
    nlohmann::json expected = content;
    expected["whatsNew.lastBuild"] = {{"string", "42"}};
    EXPECT_EQ(fileNow(), expected);

    // Setting or removing an unread key replaces it like any other.
    {
        FileUserDefaults defaults(file);
        EXPECT_EQ(defaults.string("whatsNew.lastBuild"), "42");
        defaults.setBool("example.broken", true);
        defaults.remove("newer.colour");
    }
    expected["example.broken"] = {{"bool", true}};
    expected.erase("newer.colour");
    EXPECT_EQ(fileNow(), expected);
    EXPECT_EQ(FileUserDefaults(file).boolValue("example.broken"), true);
}

// JSON has no form for NaN or infinity. The call throws and the key stays absent.
TEST(FileUserDefaultsTest, RefusesNumbersJsonCannotHold) {
    TempFolder folder;
    FileUserDefaults defaults(folder.path() / "defaults.json");
    EXPECT_THROW(defaults.setDouble("x", std::nan("")), std::invalid_argument);
    EXPECT_THROW(defaults.setDouble("x", std::numeric_limits<double>::infinity()), std::invalid_argument);
    EXPECT_FALSE(defaults.value("x"));
}

TEST(FileUserDefaultsTest, WritesFromSeveralThreadsAllLand) {
    TempFolder folder;
    const auto file = folder.path() / "defaults.json";
    {
        FileUserDefaults defaults(file);
        std::vector<std::thread> threads;
        // Every key gets its own number, for example 207 for k.2.7, so a lost or swapped write
        // shows up. The reads of k.0.0 run in between to mix reading with writing.
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&defaults, t] {
                for (int i = 0; i < 25; ++i) {
                    defaults.setInteger("k." + std::to_string(t) + "." + std::to_string(i), t * 100 + i);
                    (void)defaults.integer("k.0.0");
                }
            });
        }
        for (auto& thread : threads) {
            thread.join();
        }
    }
    FileUserDefaults reloaded(file);
    for (int t = 0; t < 4; ++t) {
        for (int i = 0; i < 25; ++i) {
            EXPECT_EQ(reloaded.integer("k." + std::to_string(t) + "." + std::to_string(i)), t * 100 + i);
        }
    }
}

// The launch and the game keep different keys in one file: neither's change
// may drop the other's.
TEST(FileUserDefaultsTest, PartsSharingAFileKeepEachOthersKeys) {
    TempFolder folder;
    const auto file = folder.path() / "Kestrovan" / "defaults.json";
    const auto launch = FileUserDefaults::shared(file);
    launch->setInteger("whatsNew.lastBuild", 7);
    // The path is spelled differently but names the same file, and the value set through launch is
    // there at once.
    const auto game = FileUserDefaults::shared(folder.path() / "Kestrovan" / "." / "defaults.json");
    EXPECT_EQ(game->integer("whatsNew.lastBuild"), 7);
    game->setBool("display.showStrip", false);
    // Written after game's change: if launch worked from an older copy of its own, this write
    // would drop display.showStrip.
    launch->setBool("updates.automatic", true);
    FileUserDefaults reloaded(file);
    EXPECT_EQ(reloaded.integer("whatsNew.lastBuild"), 7);
    EXPECT_EQ(reloaded.boolValue("display.showStrip"), false);
    EXPECT_EQ(reloaded.boolValue("updates.automatic"), true);
    EXPECT_NE(FileUserDefaults::shared(folder.path() / "other.json"), launch);
}

TEST(FileUserDefaultsTest, StandardFileFollowsXdgConfigHome) {
    testing::TempEnvironmentVariable configHome("XDG_CONFIG_HOME", "/tmp/xdg-test");
    EXPECT_EQ(FileUserDefaults::standardFile(), std::filesystem::path("/tmp/xdg-test/Kestrovan/defaults.json"));
    // A relative path in the variable is ignored and the .config folder is used. Taking off the
    // file name and the Kestrovan folder leaves that folder, so the test need not know the home
    // directory.
    configHome.set("relative/ignored");
    EXPECT_EQ(FileUserDefaults::standardFile().parent_path().parent_path().filename(), ".config");
}

}  // namespace
}  // namespace kestrovan
