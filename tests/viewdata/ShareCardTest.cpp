/*
 * Checks the share card of a run, from its data to the picture file. The ShareCard constructor
 * copies and formats the figures of a RunRecord; image() then asks a renderer for the PNG bytes
 * and stores them in a folder under a name made from the run number. The layout functions split
 * the picks into rows and size their chips. The file tests work in temporary folders and cover
 * replacing a picture, a failed write and the removal of old cards.
 */
#include "viewdata/ShareCard.h"

#include "support/TempFolder.h"
#include "text/GameText.h"
#include "text/UIText.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace kestrovan {
namespace share_card_test {

namespace fs = std::filesystem;
namespace Key = UIText::Key;
using A = TextArgument;
using Row = ShareCard::Row;
using testing::readText;
using testing::TempFolder;
using testing::writeText;

const Locale enUS{"en_US"};

Choice up(UpgradeID id) {
    return choice::Upgrade{id};
}

TEST(ShareCardTest, CopiesTheRunAndWritesItsFocusTime) {
    RunRecord record;
    record.number = 7;
    record.heroClass = HeroClass::bard;
    record.maxStage = 41;
    record.heroLevel = 23;
    record.kills = 1234;
    record.bossesDefeated = 2;
    record.runes = 5;
    const ShareCard card(record, enUS);
    EXPECT_EQ(card.heroClass, HeroClass::bard);
    EXPECT_EQ(card.runNumber, 7);
    EXPECT_EQ(card.maxStage, 41);
    EXPECT_EQ(card.level, 23);
    EXPECT_EQ(card.kills, 1234);
    EXPECT_EQ(card.bosses, 2);
    EXPECT_EQ(card.runes, 5);

    const auto minutes = [](std::int64_t m) {
        return UIText::text(Key::historyMinutes, textArguments(A::count(m)), enUS);
    };
    const auto hoursMinutes = [](std::int64_t h, std::int64_t m) {
        return UIText::text(Key::shareHoursMinutes, textArguments(A::count(h), A::count(m)), enUS);
    };
    // Ticks count as seconds. 7325 is 2 h and 125 s, so 2 min are shown and 5 s dropped. 90061
    // gives 25 h 1 min, as hours do not roll over into days. The largest value leaves 1807 s after
    // its whole hours, hence 30 min.
    const struct {
        std::int64_t ticks;
        std::string focus;
    } cases[] = {
        {-90, minutes(0)},
        {59, minutes(0)},
        {3599, minutes(59)},
        {3600, hoursMinutes(1, 0)},
        {7325, hoursMinutes(2, 2)},
        {90061, hoursMinutes(25, 1)},
        {std::numeric_limits<std::int64_t>::min(), minutes(0)},
        {std::numeric_limits<std::int64_t>::max(), hoursMinutes(2562047788015215, 30)},
    };
    for (const auto& c : cases) {
        record.ticks = c.ticks;
        // The focus text is made in the constructor, so each case needs a new card.
        EXPECT_EQ(ShareCard(record, enUS).focus, c.focus) << c.ticks;
    }
    // The expected texts above come from the same keys as the card's; this literal pins the actual
    // wording once.
    EXPECT_EQ(hoursMinutes(2, 2), "2 h 2 min");
}

TEST(ShareCardTest, TopSourcesAreTheBuildsTwoLargestAsSharesOfAllDamage) {
    using Top = ShareCard::Top;
    const auto hero = ImpactSource::heroClass(HeroClass::rogue);
    const auto backstab = ImpactSource::upgrade(UpgradeID::backstab);
    const auto might = ImpactSource::rune(RuneID::might);
    const auto spirit = ImpactSource::spirit(SpiritID::emberwisp);
    RunRecord record;
    // The total is 1000, so backstab has 0.3 and hero 0.1. The spirit and the basic attack count
    // in that total but are not listed themselves, though the spirit dealt the most. Hero and
    // might tie at 100, and hero takes the second place.
    record.damageBySource = {
        {hero, 100}, {backstab, 300}, {might, 100}, {spirit, 400}, {ImpactSource::basicAttack(), 100}};
    EXPECT_EQ(ShareCard(record, enUS).top,
              (std::vector<Top>{{backstab, GameText::name(backstab), 0.3}, {hero, GameText::name(hero), 0.1}}));

    record.damageBySource = {{spirit, 400}, {ImpactSource::basicAttack(), 100}};
    EXPECT_TRUE(ShareCard(record, enUS).top.empty());
    record.damageBySource = {};
    EXPECT_TRUE(ShareCard(record, enUS).top.empty());

    // No positive damage must still give a share of 0. The build's source stays listed with it,
    // and the spirit's negative value is left out.
    record.damageBySource = {{might, 0}, {spirit, -5}};
    EXPECT_EQ(ShareCard(record, enUS).top, (std::vector<Top>{{might, GameText::name(might), 0}}));
}

TEST(ShareCardTest, ThePathKeepsTheLatestTwentyFourValidPicks) {
    const std::vector<UpgradeID> ids{UpgradeID::overclock, UpgradeID::hotfix, UpgradeID::cleave};
    RunRecord record;
    std::vector<Choice> valid;
    for (int i = 0; i < 30; ++i) {
        // Each round adds one decision with a valid index, 0 or 1, and one whose index, -1 or 2,
        // lies outside the two offered choices. That makes 60 decisions with 30 valid picks.
        const std::vector<Choice> offered{up(ids[i % 3]), choice::Evolution{EvolutionID::kernelPanic}};
        record.decisions.push_back(Decision{offered, i % 2, i, 0, false});
        valid.push_back(offered[static_cast<std::size_t>(i % 2)]);
        record.decisions.push_back(Decision{offered, i % 2 == 0 ? -1 : 2, i, 0, false});
    }
    // The limit applies after invalid picks are skipped, leaving valid picks 6 to 29. Cutting to
    // the last 24 decisions first would leave only 12.
    EXPECT_EQ(ShareCard(record, enUS).path, std::vector<Choice>(valid.begin() + 6, valid.end()));

    record.decisions.resize(48);  // 24 valid picks
    EXPECT_EQ(ShareCard(record, enUS).path, std::vector<Choice>(valid.begin(), valid.begin() + 24));
}

TEST(ShareCardTest, RowsAreAsEvenAsTheLimitAllows) {
    // A row is a half-open range, from its first index to one past its last. The number of rows is
    // count / limit rounded up, and each row holds count / rows rounded up, with the rest in the
    // last. For 22 by 8 that is 3 rows of up to 8: 8, 8 and 6. A limit below 1 works as 1, and a
    // count below 1 gives no rows.
    const struct {
        std::int64_t count;
        std::int64_t limit;
        std::vector<Row> rows;
    } cases[] = {
        {0, 8, {}},
        {-4, 8, {}},
        {1, 8, {{0, 1}}},
        {8, 8, {{0, 8}}},
        {9, 8, {{0, 5}, {5, 9}}},
        {17, 8, {{0, 6}, {6, 12}, {12, 17}}},
        {22, 8, {{0, 8}, {8, 16}, {16, 22}}},
        {24, 8, {{0, 8}, {8, 16}, {16, 24}}},
        {3, 0, {{0, 1}, {1, 2}, {2, 3}}},
        {2, -1, {{0, 1}, {1, 2}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShareCard::rows(c.count, c.limit), c.rows) << c.count << " by " << c.limit;
    }
}

TEST(ShareCardTest, ChipsAreAsWideAsTheWidestRowAllowsUpToTheirLargestWidth) {
    // The widest row decides. Seven chips share 1112 less six gaps of 14, and 24 picks make rows
    // of eight, so (1112 - 7 * 14) / 8 = 126.75. Wider results are cut to 170. Heights are 84 a
    // row with 18 between rows: 3 * 84 + 2 * 18 = 288. Without picks the height is 0, but the
    // width is still 170.
    const struct {
        std::int64_t picks;
        double chip;
        double strip;
    } cases[] = {
        {0, 170, 0},           {1, 170, 84}, {6, 170, 84}, {7, (1112 - 6 * 14) / 7.0, 84},
        {9, 170, 2 * 84 + 18},  // rows of 5 and 4: 211.2 before the cap
        {17, 170, 288},         // rows of 6: 173.7 before the cap
        {24, 126.75, 288},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(ShareCard::chipWidth(c.picks), c.chip) << c.picks;
        EXPECT_DOUBLE_EQ(ShareCard::stripHeight(c.picks), c.strip) << c.picks;
    }
}

// The file name depends only on the run number, so the rest of the record can keep its defaults.
ShareCard cardOfRun(std::int64_t number) {
    RunRecord record;
    record.number = number;
    return ShareCard(record, enUS);
}

TEST(ShareCardTest, WritingTheSameRunAgainLeavesOneFileWithTheNewPicture) {
    TempFolder folder;
    const ShareCard card = cardOfRun(7);
    EXPECT_EQ(card.fileName(), "Kestrovan-run-7.png");
    // The minus sign follows the name's own hyphen, hence two in a row.
    EXPECT_EQ(cardOfRun(-3).fileName(), "Kestrovan-run--3.png");
    EXPECT_EQ(cardOfRun(1234567).fileName(), "Kestrovan-run-1234567.png");

    EXPECT_EQ(card.write("first", folder.path()), folder.path() / "Kestrovan-run-7.png");
    EXPECT_EQ(card.write("second", folder.path()), folder.path() / "Kestrovan-run-7.png");
    std::vector<fs::path> files;
    // Listing the folder, and not just testing for the one name, also catches any extra file left
    // behind by writing.
    for (const auto& entry : fs::directory_iterator(folder.path())) {
        files.push_back(entry.path());
    }
    EXPECT_EQ(files, std::vector<fs::path>{folder.path() / "Kestrovan-run-7.png"});
    EXPECT_EQ(readText(folder.path() / "Kestrovan-run-7.png"), "second");

    // write() does not create a missing folder; it throws.
    EXPECT_THROW(card.write("x", folder.path() / "missing"), fs::filesystem_error);
}

// Returns a fixed picture, or none to act out a failed drawing, and notes the run number of each
// card it is given.
class FakeRenderer : public ShareCardRenderer {
public:
    explicit FakeRenderer(std::optional<std::string> picture) : picture_(std::move(picture)) {}
    std::optional<std::string> png(const ShareCard& card) override {
        drawn.push_back(card.runNumber);
        return picture_;
    }
    std::vector<std::int64_t> drawn;

private:
    std::optional<std::string> picture_;
};

TEST(ShareCardTest, APictureIsKeptWhenItsFileCannotBeWritten) {
    TempFolder folder;
    const ShareCard card = cardOfRun(4);

    FakeRenderer drawing("png bytes");
    const ShareCardImage written = card.image(drawing, folder.path());
    EXPECT_EQ(drawing.drawn, std::vector<std::int64_t>{4});
    EXPECT_EQ(written.png, "png bytes");
    // Must stop the test when empty, since the next line dereferences it.
    ASSERT_TRUE(written.file);
    EXPECT_EQ(readText(*written.file), "png bytes");

    // The error that write() throws for a missing folder does not leave image(): the result keeps
    // the picture and only lacks the file.
    const ShareCardImage unwritten = card.image(drawing, folder.path() / "missing");
    EXPECT_EQ(unwritten.png, "png bytes");
    EXPECT_FALSE(unwritten.file);

    FakeRenderer failing(std::nullopt);
    // Uses another run number because the file of run 4 already exists in this folder, which would
    // hide the difference.
    const ShareCardImage none = cardOfRun(5).image(failing, folder.path());
    EXPECT_FALSE(none.png);
    EXPECT_FALSE(none.file);
    EXPECT_FALSE(fs::exists(folder.path() / "Kestrovan-run-5.png"));
}

TEST(ShareCardTest, RemovingOldFilesTakesOnlyExactCardNamesOfTheFolderItself) {
    TempFolder root;
    const fs::path folder = root.path() / "cards";
    // Has a card's name but lies above the cleaned folder, and later serves as the target of a
    // link inside it.
    const fs::path outside = root.path() / "Kestrovan-run-9.png";
    fs::create_directory(folder);
    writeText(outside, "not ours");

    // A name matches when it starts with "Kestrovan-run-" and ends with ".png", in exactly this
    // case. What stands between is free, so an empty number and "12 copy" are removed too.
    const struct {
        const char* name;
        bool removed;
    } files[] = {
        {"Kestrovan-run-3.png", true},  {"Kestrovan-run-.png", true},   {"Kestrovan-run-12 copy.png", true},
        {"Kestrovan-run-3.PNG", false}, {"kestrovan-run-3.png", false}, {"Kestrovan-run-3.png.bak", false},
        {"other-run-3.png", false},     {"Kestrovan-run-3", false},     {".Kestrovan-run-3.png", false},
    };
    for (const auto& f : files) {
        writeText(folder / f.name, "x");
    }
    // A folder with a matching name must survive together with the matching file inside it: the
    // removal takes plain files and does not descend.
    fs::create_directory(folder / "Kestrovan-run-4.png");
    writeText(folder / "Kestrovan-run-4.png" / "Kestrovan-run-5.png", "inside");
    fs::create_symlink(outside, folder / "Kestrovan-run-6.png");

    ShareCard::removeOldFiles(folder);
    for (const auto& f : files) {
        EXPECT_EQ(fs::exists(folder / f.name), !f.removed) << f.name;
    }
    EXPECT_EQ(readText(folder / "Kestrovan-run-4.png" / "Kestrovan-run-5.png"), "inside");
    // Asks about the link itself, because exists() would follow it to the target.
    EXPECT_TRUE(fs::is_symlink(folder / "Kestrovan-run-6.png"));
    EXPECT_EQ(readText(outside), "not ours");

    // Unlike write(), the removal accepts a missing folder without throwing.
    ShareCard::removeOldFiles(root.path() / "missing");
    EXPECT_TRUE(fs::exists(outside));
}

}  // namespace share_card_test
}  // namespace kestrovan
