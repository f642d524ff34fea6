/*
 * Checks how a Store turns the save folder into a start state, when it writes, and which message
 * it shows. The tests work on real files in temporary folders: they prepare save.json through
 * SaveStore or as raw text, run a Store over the folder, and look at the returned state, the
 * failure count and the files left behind. Two further tests cover the choice of events that
 * trigger a save and the wording of AppMessage.
 */
#include "game/Store.h"

#include "GameFixtures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace kestrovan {
namespace {

using fixtures::at;
using fixtures::baseTime;

// The tick count serves as a label: two saves built here differ in totalTicks alone, so comparing
// with sampleSave(4) or sampleSave(5) tells which write came back.
SaveFile sampleSave(std::int64_t ticks) {
    GameState game(HeroClass::mage, 3);
    game.totalTicks = ticks;
    return fixtures::saveOf(game);
}

TEST(StoreTest, LoadTurnsWhatWasFoundIntoAStartState) {
    fixtures::SaveFolder folder;
    Store empty{SaveStore(folder.path())};
    EXPECT_EQ(empty.load(at(baseTime)), StartState(start_state::ChooseClass{std::nullopt}));

    // Two writes are needed: the second leaves 5 in save.json and keeps 4 as the backup that the
    // recovery below relies on.
    SaveStore(folder.path()).write(sampleSave(4));
    SaveStore(folder.path()).write(sampleSave(5));
    Store loaded{SaveStore(folder.path())};
    EXPECT_EQ(loaded.load(at(baseTime)), StartState(start_state::Run{sampleSave(5), std::nullopt}));

    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the next Store reads the file. With 5 unreadable, load falls back to 4.
    std::ofstream(folder.path() / "save.json") << "{ damaged";
    Store recovered{SaveStore(folder.path())};
    const StartState fromBackup = recovered.load(at(baseTime));
    ASSERT_TRUE(std::holds_alternative<start_state::Run>(fromBackup));
    EXPECT_EQ(std::get<start_state::Run>(fromBackup),
              (start_state::Run{sampleSave(4), AppMessage::recoveredFromBackup()}));
    EXPECT_EQ(recovered.message(), std::nullopt);  // the notice travels in the start state

    // This folder has no backup to fall back on, so load asks for a class and names the one file
    // it set aside. The store stays unblocked, and the new game can be saved.
    fixtures::SaveFolder broken;
    std::filesystem::create_directories(broken.path());
    std::ofstream(broken.path() / "save.json") << "not json";
    Store fresh{SaveStore(broken.path())};
    const StartState started = fresh.load(at(baseTime));
    ASSERT_TRUE(std::holds_alternative<start_state::ChooseClass>(started));
    const auto& message = std::get<start_state::ChooseClass>(started).message;
    ASSERT_TRUE(message && std::holds_alternative<app_message::StartedFresh>(*message));
    EXPECT_EQ(std::get<app_message::StartedFresh>(*message).keptAs.size(), 1u);
    EXPECT_FALSE(fresh.blocked());
}

TEST(StoreTest, TooNewSaveBlocksEveryWrite) {
    fixtures::SaveFolder folder;
    std::filesystem::create_directories(folder.path());
    const std::string newer = R"({"version": 8, "future": true})";
    std::ofstream(folder.path() / "save.json") << newer;
    Store store{SaveStore(folder.path())};
    EXPECT_EQ(store.load(at(baseTime)), StartState(start_state::Blocked{AppMessage::tooNew(8)}));
    EXPECT_TRUE(store.blocked());
    // Six saves are one more than the five failures that raise writeFailing in the next test.
    // Blocked saves are skipped rather than tried, so neither the count nor the message changes.
    for (int i = 0; i < 6; ++i) {
        store.save(sampleSave(i));
    }
    EXPECT_EQ(store.failures(), 0);
    EXPECT_EQ(store.message(), std::nullopt);
    // Compares the whole content, as even a rewrite of the same data could lose the unknown
    // "future" field. The missing save.bak shows that the file was not moved aside either.
    std::ifstream in(folder.path() / "save.json");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), newer);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "save.bak"));
}

TEST(StoreTest, FifthFailureInARowRaisesWriteFailingUntilASuccess) {
    fixtures::SaveFolder folder;
    Store store{SaveStore(folder.path())};
    folder.breakWrites();
    // Stops one short of the limit, so the message must still be empty.
    for (int i = 1; i <= 4; ++i) {
        store.save(sampleSave(i));
        EXPECT_EQ(store.message(), std::nullopt) << i;
    }
    EXPECT_EQ(store.failures(), 4);
    folder.mendWrites();
    // One success sets the count back to 0. If it were kept at 4, the first failure of the next
    // series would already be the fifth and raise the message at i = 1 instead of i = 5.
    store.save(sampleSave(5));
    EXPECT_EQ(store.failures(), 0);
    EXPECT_EQ(store.message(), std::nullopt);

    folder.breakWrites();
    for (int i = 1; i <= 6; ++i) {
        store.save(sampleSave(i));
        EXPECT_EQ(store.message().has_value(), i >= 5) << i;
    }
    // The message goes with the first write that succeeds, and reading the folder through a
    // separate SaveStore proves that this save reached the disk.
    folder.mendWrites();
    store.save(sampleSave(42));
    EXPECT_EQ(store.message(), std::nullopt);
    EXPECT_EQ(SaveStore(folder.path()).peek(), sampleSave(42));
}

TEST(StoreTest, NotableEventsCallForASave) {
    Item common;
    common.rarity = Rarity::common;
    Item rare = common;
    rare.rarity = Rarity::rare;
    struct Case {
        GameEvents events;
        bool save;
    };
    // A dropped item counts by rarity, common no and rare yes, while equipping even a common one
    // calls for a save. One notable event is enough for a whole batch, as the pair with LevelUp
    // shows; four events that do not count stay without effect together.
    const std::vector<Case> cases = {
        {{}, false},
        {{event::ItemDropped{common}}, false},
        {{event::ItemDropped{rare}}, true},
        {{event::Forged{2}}, false},
        {{event::AchievementUnlocked{}}, false},
        {{event::RunEnded{3}, event::StageAdvanced{4}, event::HeroDied{1}, event::SpiritAwakened{}}, false},
        {{event::MonsterKilled{}, event::LevelUp{2}}, true},
        {{event::ItemEquipped{common}}, true},
        {{event::UpgradeChosen{}}, true},
        {{event::Evolved{}}, true},
        {{event::BossFightStarted{}}, true},
        {{event::BossDefeated{20}}, true},
        {{event::Rebirthed{}}, true},
        {{event::RuneBought{}}, true},
        {{event::BossEscaped{}}, true},
        {{event::BossFightLost{}}, true},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(Store::shouldSave(cases[i].events), cases[i].save) << "case " << i;
    }
}

TEST(AppMessageTest, TextsComeFromTheCatalogWithTheirArguments) {
    testing::TempFolder folder;
    // Holds four texts on purpose. The keys left out, writeFailing and islandAppNote, show that a
    // missing text comes back as its own key.
    std::ofstream(folder.path() / "ui.en.json") << R"j({
        "ui.message.startedFresh": "Kept: %@.",
        "ui.message.tooNew": "Format %lld.",
        "ui.message.settingsSetAside": "Settings kept as %@.",
        "ui.message.recoveredFromBackup": "From backup."
    })j";
    const TextCatalog catalog = TextCatalog::load(folder.path(), "ui", {"en"});
    const Locale english{"en"};
    // Paths are cut to their file names and joined with a comma and a space; an empty list leaves
    // the placeholder empty.
    const std::vector<std::pair<AppMessage, std::string>> cases = {
        {AppMessage::startedFresh({"/a/b/save.json.broken-1", "/a/b/save.bak.broken-1"}),
         "Kept: save.json.broken-1, save.bak.broken-1."},
        {AppMessage::startedFresh({}), "Kept: ."},
        {AppMessage::tooNew(9), "Format 9."},
        {AppMessage::settingsSetAside("/a/Kestrovan/defaults.json.broken-1"),
         "Settings kept as defaults.json.broken-1."},
        {AppMessage::recoveredFromBackup(), "From backup."},
        {AppMessage::writeFailing(), "ui.message.writeFailing"},
        {AppMessage::islandAppNote(), "ui.message.islandAppNote"},
    };
    for (const auto& [message, text] : cases) {
        EXPECT_EQ(message.text(catalog, english), text);
    }
    // Since a missing text yields the key, a text equal to its key means a gap in the catalog. The
    // arguments are placeholders whose values do not matter.
    for (const AppMessage& shipped :
         {AppMessage::startedFresh({"x"}), AppMessage::tooNew(8), AppMessage::recoveredFromBackup(),
          AppMessage::writeFailing(), AppMessage::notchAppNote(), AppMessage::islandAppNote(),
          AppMessage::settingsSetAside("x")}) {
        EXPECT_NE(shipped.text(), shipped.key());  // the shipped catalog has every text
    }
}

}  // namespace
}  // namespace kestrovan
