/*
 * Runs SaveStore against real files in a temporary folder: a test lays out files, calls load, peek
 * or write, and compares what is left on disk. The current save is save.json, save.json.new is the
 * next one on its way and save.bak the one before. Loading may move files, as it sets damaged ones
 * aside and promotes the next save, while peek looks at save.json alone and changes nothing. Names
 * of files set aside carry the time given to load, or the saved time of the save being written.
 */
#include "base/JsonCodec.h"
#include "core/SaveStore.h"

#include "SaveFixtures.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace kestrovan {
namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

using fixtures::at;
using fixtures::baseTime;
using fixtures::makeSave;

// Each test gets its own temporary folder. The save folder inside it does not exist until a test
// or the store creates it, so the first use is covered too.
class SaveStoreTest : public ::testing::Test {
protected:
    SaveStore store() const { return SaveStore(dir_); }

    void put(const std::string& name, const std::string& text) {
        fs::create_directories(dir_);
        testing::writeText(dir_ / name, text);
    }
    void put(const std::string& name, const SaveFile& file) { put(name, toJson(file).dump(2)); }

    std::string contents(const std::string& name) const { return testing::readText(dir_ / name); }

    // A missing folder reads as no files. The map sorts by name, so comparisons do not depend on
    // the order in which the directory is listed.
    Files files() const {
        Files all;
        if (fs::exists(dir_)) {
            for (const auto& entry : fs::directory_iterator(dir_)) {
                all[entry.path().filename().string()] = contents(entry.path().filename().string());
            }
        }
        return all;
    }

    std::vector<std::string> names() const {
        std::vector<std::string> all;
        for (const auto& [name, text] : files()) {
            all.push_back(name);
        }
        return all;
    }

    // The order of these members matters: root_ is initialized from folder_ and dir_ from root_.
    testing::TempFolder folder_;
    fs::path root_ = folder_.path();
    fs::path dir_ = root_ / "Kestrovan";
};

// An hour after baseTime, so a stamp taken from the time of loading (160803) cannot be mistaken
// for one taken from a save (150803).
const Date now = at(baseTime + 3600);
const std::string nowStamp = "20261213-160803";
const std::string savedStamp = "20261213-150803";  // stamp of makeSave(0)

TEST_F(SaveStoreTest, WritesRotateTheBackup) {
    EXPECT_EQ(store().load(now), LoadResult(load::NoSave{}));
    EXPECT_EQ(store().peek(), std::nullopt);

    store().write(makeSave(1));
    EXPECT_EQ(names(), (std::vector<std::string>{"save.json"}));
    EXPECT_EQ(store().load(now), LoadResult(load::Loaded{makeSave(1)}));

    // The second write moves save 1 to save.bak before save 2 becomes save.json, and leaves no
    // save.json.new behind.
    store().write(makeSave(2));
    EXPECT_EQ(names(), (std::vector<std::string>{"save.bak", "save.json"}));
    EXPECT_EQ(readSaveFile(Json::parse(contents("save.bak"))), makeSave(1));
    EXPECT_EQ(store().load(now), LoadResult(load::Loaded{makeSave(2)}));
    EXPECT_EQ(store().peek(), makeSave(2));

    // Sorted, indented members; dates in whole UTC seconds.
    const std::string text = contents("save.json");
    EXPECT_LT(text.find("\"appearance\""), text.find("\"game\""));
    EXPECT_LT(text.find("\"runEndDates\""), text.find("\"savedAt\""));
    EXPECT_NE(text.find("\n  \"version\": 7"), std::string::npos);
    // Save 2 is dated baseTime + 2 seconds, so 15:08:03 turns into 15:08:05.
    EXPECT_NE(text.find("\"savedAt\": \"2026-12-13T15:08:05Z\""), std::string::npos);
    EXPECT_NE(text.find("\"12\": \"2026-12-13T15:08:05Z\""), std::string::npos);
}

// A version above 7 in any of the three files blocks the write, even when save.json itself is
// fine, as in the second case. A version spelled 10.0 counts as 10. A refused write has to leave
// the files as they were.
TEST_F(SaveStoreTest, NewerSavesAreNeverTouched) {
    const std::string newer = R"({"version": 8, "whatever": "comes later"})";
    const struct {
        const char* name;
        Files files;
        std::int64_t version;
        LoadResult loaded;
    } cases[] = {
        {"main", {{"save.json", newer}}, 8, load::TooNew{8}},
        {"next",
         {{"save.json", toJson(makeSave(1)).dump()}, {"save.json.new", R"({"version": 9})"}},
         9,
         load::Loaded{makeSave(1)}},
        {"backup",
         {{"save.json", "{"}, {"save.json.new", "[]"}, {"save.bak", R"({"version": 10.0})"}},
         10,
         load::TooNew{10}},
    };
    for (const auto& c : cases) {
        fs::remove_all(dir_);
        for (const auto& [name, text] : c.files) {
            put(name, text);
        }
        try {
            store().write(makeSave(2));
            ADD_FAILURE() << c.name << ": the write went ahead";
        } catch (const SaveStore::Failure& failure) {
            EXPECT_EQ(failure.version(), c.version) << c.name;
        }
        EXPECT_EQ(files(), c.files) << c.name;
        EXPECT_EQ(store().load(now), c.loaded) << c.name;
        // The index follows the order of alternatives in LoadResult, so reordering them changes
        // which cases get this second comparison.
        if (c.loaded.index() == 3) {
            EXPECT_EQ(files(), c.files) << c.name;
        }
    }
}

TEST_F(SaveStoreTest, ADamagedMainSaveGivesWayToTheNextOne) {
    const std::string good = toJson(makeSave(3)).dump(2);
    std::string missingEnds = toJson(makeSave(3)).dump();
    {
        Json json = Json::parse(missingEnds);
        json.erase("runEndDates");
        missingEnds = json.dump();
    }
    for (const std::string& damaged :
         {good.substr(0, good.size() / 2), std::string(), std::string("not json"), std::string("[1, 2]"),
          std::string(R"({"version": 0})"), std::string(R"({"version": -1})"), std::string(R"({"version": "7"})"),
          std::string(R"({"version": 7})"), missingEnds, std::string(5000, '[')}) {
        fs::remove_all(dir_);
        put("save.json", damaged);
        put("save.json.new", good);
        EXPECT_EQ(store().peek(), std::nullopt);
        EXPECT_EQ(store().load(now), LoadResult(load::Loaded{makeSave(3)})) << damaged;
        // The damaged text is kept unchanged under a stamped name, and the next save moves into
        // its place byte for byte.
        EXPECT_EQ(files(), (Files{{"save.json", good}, {"save.json.broken-" + nowStamp, damaged}}));
    }

    // Without a main save the next one is promoted and nothing is set aside.
    fs::remove_all(dir_);
    put("save.json.new", good);
    EXPECT_EQ(store().load(now), LoadResult(load::Loaded{makeSave(3)}));
    EXPECT_EQ(files(), (Files{{"save.json", good}}));
}

// Here {} is valid JSON but no save, and the next save is cut short, so load returns the backup.
// It sets only save.json aside: save.bak keeps its name, and save.json.new stays where it is until
// a write needs that name.
TEST_F(SaveStoreTest, TheBackupIsTheLastResort) {
    put("save.json", "{}");
    put("save.json.new", "{\"vers");
    put("save.bak", makeSave(0));
    const std::string backup = contents("save.bak");
    const Files before = files();
    EXPECT_EQ(store().peek(), std::nullopt);
    EXPECT_EQ(files(), before);
    EXPECT_EQ(store().load(now), LoadResult(load::RecoveredFromBackup{makeSave(0)}));
    EXPECT_EQ(files(),
              (Files{{"save.bak", backup}, {"save.json.broken-" + nowStamp, "{}"}, {"save.json.new", "{\"vers"}}));

    // The next write sets the damaged next save aside under the save's own time.
    store().write(makeSave(0));
    // With no save.json there is nothing to rotate, so the backup survives this write.
    EXPECT_EQ(names(), (std::vector<std::string>{"save.bak", "save.json", "save.json.broken-" + nowStamp,
                                                 "save.json.new.broken-" + savedStamp}));
    EXPECT_EQ(contents("save.bak"), backup);
}

// A stamped name that is taken gets a number, starting at 2. For save.json both the plain stamped
// name and -2 exist, so it ends up at -3, while the other two files get their plain stamped names.
TEST_F(SaveStoreTest, NothingUsableIsKeptAsideWithNumberedNames) {
    put("save.json", "one");
    put("save.json.new", "two");
    put("save.bak", "three");
    put("save.json.broken-" + nowStamp, "older");
    put("save.json.broken-" + nowStamp + "-2", "older still");
    const auto result = store().load(now);
    EXPECT_EQ(result, LoadResult(load::StartedFresh{{dir_ / ("save.json.broken-" + nowStamp + "-3"),
                                                     dir_ / ("save.json.new.broken-" + nowStamp),
                                                     dir_ / ("save.bak.broken-" + nowStamp)}}));
    EXPECT_EQ(contents("save.json.broken-" + nowStamp + "-3"), "one");
    EXPECT_EQ(contents("save.json.broken-" + nowStamp), "older");
    EXPECT_EQ(files().size(), 5u);
    // Files set aside are not looked at again, so the folder now counts as having no save.
    EXPECT_EQ(store().load(now), LoadResult(load::NoSave{}));
}

// A damaged save.json must not replace a good backup, so it goes aside and save.bak stays. In the
// second half the damaged backup goes aside, which frees the name for the good save 0. Both stamps
// come from save 2, dated 15:08:05.
TEST_F(SaveStoreTest, WritingSetsDamagedFilesAsideAndKeepsTheBackup) {
    put("save.json", "damaged");
    put("save.bak", makeSave(0));
    store().write(makeSave(2));
    EXPECT_EQ(names(), (std::vector<std::string>{"save.bak", "save.json", "save.json.broken-20261213-150805"}));
    EXPECT_EQ(readSaveFile(Json::parse(contents("save.bak"))), makeSave(0));

    fs::remove_all(dir_);
    put("save.json", makeSave(0));
    put("save.bak", "damaged");
    store().write(makeSave(2));
    EXPECT_EQ(names(), (std::vector<std::string>{"save.bak", "save.bak.broken-20261213-150805", "save.json"}));
    EXPECT_EQ(readSaveFile(Json::parse(contents("save.bak"))), makeSave(0));
}

TEST_F(SaveStoreTest, FailedWritesChangeNothing) {
    store().write(makeSave(1));
    const Files before = files();
    SaveFile broken = makeSave(2);
    // JSON has no way to write NaN, so encoding fails. The unchanged folder shows that no file has
    // been rotated by then.
    broken.game.legendaryPity = NAN;
    EXPECT_THROW(store().write(broken), JsonError);
    EXPECT_EQ(files(), before);

    fs::remove_all(root_);
    fs::create_directories(root_);
    testing::writeText(root_ / "Kestrovan", "a file where the folder belongs");
    EXPECT_THROW(store().write(makeSave(1)), std::system_error);
}

TEST_F(SaveStoreTest, OlderVersionsAreLiftedOnLoad) {
    // Builds a version 1 document by taking members away from a current save, so the checks below
    // show what the lift and the fallbacks put back.
    Json v1 = toJson(makeSave(1));
    v1["version"] = 1;
    v1.erase("runEndDates");
    v1.erase("mana");
    v1.erase("appearance");
    v1["game"].erase("history");
    v1["game"].erase("runsStarted");
    v1["game"]["rebirths"] = 2;
    for (const char* member : {"decisions", "kills", "damageBySource", "supportBySource"}) {
        v1["game"]["run"].erase(member);
    }
    put("save.json", v1.dump());
    const auto result = store().load(now);
    ASSERT_TRUE(std::holds_alternative<load::Loaded>(result));
    const SaveFile& lifted = std::get<load::Loaded>(result).file;
    EXPECT_EQ(lifted.version, 7);
    EXPECT_EQ(lifted.game.runsStarted, 3);
    EXPECT_TRUE(lifted.game.history.empty());
    EXPECT_TRUE(lifted.game.run.decisions.empty());
    EXPECT_EQ(lifted.game.run.kills, 0);
    EXPECT_TRUE(lifted.runEndDates.empty());
    EXPECT_EQ(lifted.mana, ManaLedger{});
    EXPECT_TRUE(lifted.appearance.empty());
    EXPECT_EQ(lifted.rest, makeSave(1).rest);

    // Without a run there is nothing to lift.
    v1["game"].erase("run");
    put("save.json", v1.dump());
    EXPECT_EQ(store().peek(), std::nullopt);

    // These documents have all current members and differ only in the number, so the game must
    // come back equal.
    for (int version = 2; version <= 6; ++version) {
        Json older = toJson(makeSave(3));
        older["version"] = version;
        put("save.json", older.dump());
        ASSERT_TRUE(store().peek()) << version;
        EXPECT_EQ(store().peek()->version, 7);
        EXPECT_EQ(store().peek()->game, makeSave(3).game);
    }
}

// Each change is laid over a good save: null removes a member, anything else replaces it. Bad or
// missing mana and appearance leave the save usable and become empty as a whole, while a fault in
// the other members tried here makes it unusable. Dates need a time in whole seconds, and the keys
// of runEndDates must be numbers.
TEST_F(SaveStoreTest, OptionalMembersFallBackAlone) {
    const struct {
        const char* change;
        bool usable;
    } cases[] = {
        {R"({"mana": null, "appearance": null})", true},
        {R"({"mana": {"balance": {"codex": "x"}}, "appearance": {"bard": {"hair": 5}}})", true},
        {R"({"mana": 5, "appearance": []})", true},
        {R"({"runEndDates": null})", false},
        {R"({"runEndDates": {"x": "2026-12-13T15:08:03Z"}})", false},
        {R"({"runEndDates": {"1": "2026-12-13"}})", false},
        {R"({"savedAt": "2026-12-13T15:08:03.250Z"})", false},
        {R"({"rest": {}})", false},
        {R"({"game": {}})", false},
    };
    for (const auto& c : cases) {
        Json document = toJson(makeSave(1));
        const Json change = Json::parse(c.change);
        for (const auto& [member, value] : change.items()) {
            if (value.is_null()) {
                document.erase(member);
            } else {
                document[member] = value;
            }
        }
        put("save.json", document.dump());
        const auto loaded = store().peek();
        EXPECT_EQ(loaded.has_value(), c.usable) << c.change;
        if (loaded) {
            SaveFile expected = makeSave(1);
            expected.mana = {};
            expected.appearance = {};
            EXPECT_EQ(*loaded, expected) << c.change;
        }
    }
}

// An empty or relative XDG_DATA_HOME is treated like an unset one: the path then comes from HOME.
TEST(SaveStoreDirectoryTest, FollowsTheXdgDataFolder) {
    const testing::TempEnvironmentVariable home("HOME", "/home/hero");
    testing::TempEnvironmentVariable data("XDG_DATA_HOME", "/data");
    EXPECT_EQ(SaveStore::standardDirectory(), fs::path("/data/Kestrovan"));
    for (const char* ignored : {"", "relative/data"}) {
        data.set(ignored);
        EXPECT_EQ(SaveStore::standardDirectory(), fs::path("/home/hero/.local/share/Kestrovan"));
    }
    data.unset();
    EXPECT_EQ(SaveStore::standardDirectory(), fs::path("/home/hero/.local/share/Kestrovan"));
}

}  // namespace
}  // namespace kestrovan
