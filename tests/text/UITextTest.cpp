#include "text/GameText.h"
#include "text/TextArgument.h"
#include "text/TextCatalog.h"
#include "text/UIText.h"

#include "hibit/ColorRegion.h"
#include "hibit/HeroPalette.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace kestrovan {
namespace {

namespace Key = UIText::Key;

// The argument kinds, in order, of every key the program formats: N a whole
// number, T a text. Every other key is shown as stored.
const std::map<std::string, std::string, std::less<>>& argumentKinds() {
    static const std::map<std::string, std::string, std::less<>> kinds{
        // one whole number
        {"ui.battle.best", "N"},
        {"ui.battle.forge", "N"},
        {"ui.battle.restBonus", "N"},
        {"ui.battle.bossStage", "N"},
        {"ui.battle.bossReady", "N"},
        {"ui.battle.bossFighting", "N"},
        {"ui.battle.nextBoss", "N"},
        {"ui.battle.bossBeaten", "N"},
        {"ui.battle.stalledAdvice", "N"},
        {"ui.upgrades.chooseWaiting", "N"},
        {"ui.upgrades.level", "N"},
        {"ui.gear.forgeLevel", "N"},
        {"ui.gear.forgeBonus", "N"},
        {"ui.message.tooNew", "N"},
        {"ui.grimoire.bosses", "N"},
        {"ui.grimoire.bossStage", "N"},
        {"ui.runes.level", "N"},
        {"ui.history.run", "N"},
        {"ui.history.hours", "N"},
        {"ui.history.minutes", "N"},
        {"ui.history.levelShort", "N"},
        {"ui.history.autoShort", "N"},
        {"ui.share.level", "N"},
        {"ui.look.lockBosses", "N"},
        {"ui.look.lockRebirths", "N"},
        {"ui.spirits.connectedMinutes", "N"},
        {"ui.spirits.connectedHours", "N"},
        {"ui.spirits.howMana", "N"},
        // two whole numbers
        {"ui.battle.wave", "NN"},
        {"ui.battle.stalledRebirth", "NN"},
        {"ui.battle.mana", "NN"},
        {"ui.upgrades.hoverLevel", "NN"},
        {"ui.gear.backpack", "NN"},
        {"ui.grimoire.spirits", "NN"},
        {"ui.grimoire.items", "NN"},
        {"ui.grimoire.evolutions", "NN"},
        {"ui.grimoire.classes", "NN"},
        {"ui.grimoire.monsters", "NN"},
        {"ui.runes.rebirthBody", "NN"},
        {"ui.history.stageLevel", "NN"},
        {"ui.share.hoursMinutes", "NN"},
        {"ui.spirits.earnedToday", "NN"},
        // one text
        {"ui.battle.shield", "T"},
        {"ui.battle.manaUnderMinute", "T"},
        {"ui.upgrades.cardNew", "T"},
        {"ui.upgrades.hoverNext", "T"},
        {"ui.gear.attack", "T"},
        {"ui.gear.health", "T"},
        {"ui.gear.forgeButton", "T"},
        {"ui.gear.compareAttack", "T"},
        {"ui.gear.compareHealth", "T"},
        {"ui.message.startedFresh", "T"},
        {"ui.message.settingsSetAside", "T"},
        {"ui.grimoire.metIn", "T"},
        {"ui.grimoire.awakenedBy", "T"},
        {"ui.settings.version", "T"},
        {"ui.history.tileGoldSpent", "T"},
        {"ui.grant.panelMessage", "T"},
        // two texts
        {"ui.battle.hpValue", "TT"},
        {"ui.gear.attackHealth", "TT"},
        {"ui.gear.compareAttackHealth", "TT"},
        {"ui.grimoire.kind", "TT"},
        {"ui.history.focusDate", "TT"},
        {"ui.look.lockedLine", "TT"},
        {"ui.spirits.wrongFolder", "TT"},
        {"ui.sky.fromLocation", "TT"},
        {"ui.sky.fromZoneNoCity", "TT"},
        // three texts
        {"ui.sky.fromZone", "TTT"},
        // a text, then a whole number
        {"ui.battle.manaMinutes", "TN"},
        {"ui.upgrades.cardLevel", "TN"},
        {"ui.upgrades.hoverKeepsOne", "TN"},
        {"ui.grimoire.atStage", "TN"},
        {"ui.share.headline", "TN"},
        // a whole number, then a text
        {"ui.class.rebirth", "NT"},
        // two texts, then a whole number
        {"ui.history.title", "TTN"},
        {"ui.upgrades.hoverKeepsBoth", "TTN"},
        // a text, a whole number, a text, a whole number
        {"ui.upgrades.nextEvolutionNeeds", "TNTN"},
    };
    return kinds;
}

const TextCatalog& shipped() {
    static const TextCatalog catalog = TextCatalog::load(TextCatalog::resourceDirectory(), "ui", {"en"});
    return catalog;
}

// Code points, which is what a monospaced face's width follows.
std::size_t glyphs(std::string_view text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

TEST(UITextKeyTest, BuildersJoinPrefixAndRawValue) {
    EXPECT_EQ(Key::battleBossLost(BossLossTier::close, false), "ui.battle.bossLost.close.fell");
    EXPECT_EQ(Key::battleBossLost(BossLossTier::close, true), "ui.battle.bossLost.close.escaped");
    EXPECT_EQ(Key::spiritsAgent(Agent::geminiCLI), "ui.spirits.agent.geminiCLI");
    EXPECT_EQ(Key::statusIcon("sword"), "ui.statusIcon.sword");
    EXPECT_EQ(Key::lookRegion("cloth"), "ui.look.region.cloth");
    EXPECT_EQ(Key::lookColor("neon-pink"), "ui.look.color.neon-pink");
    EXPECT_EQ(Key::battleBossLostAll(),
              (std::vector<std::string>{"ui.battle.bossLost.far.fell", "ui.battle.bossLost.far.escaped",
                                        "ui.battle.bossLost.close.fell", "ui.battle.bossLost.close.escaped",
                                        "ui.battle.bossLost.almost.fell", "ui.battle.bossLost.almost.escaped"}));
}

TEST(UITextKeyTest, AllHoldsEveryKeyOnceInCatalogueOrder) {
    const auto& all = Key::all();
    ASSERT_EQ(all.size(), 271u);
    EXPECT_EQ(all.front(), "ui.tab.battle");
    EXPECT_EQ(all.back(), "ui.statusIcon.sword");
    EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), all.size());

    const auto at = [&all](std::string_view key) { return std::find(all.begin(), all.end(), key) - all.begin(); };
    // The boss-loss family follows the stall advice, the late gear and
    // settings keys stand between the look and grant areas.
    EXPECT_EQ(at(Key::battleStalledAdvice), 33);
    EXPECT_EQ(at("ui.battle.bossLost.far.fell"), 34);
    EXPECT_EQ(at(Key::battleMana), 40);
    EXPECT_EQ(at(Key::gearLook), at(Key::lookLockedLine) + 1);
    EXPECT_EQ(at(Key::settingsVersion), at(Key::gearLook) + 5);
    EXPECT_EQ(at(Key::grantPanelMessage), at(Key::settingsVersion) + 1);
    EXPECT_EQ(at(Key::messageSettingsSetAside), at(Key::messageIslandAppNote) + 1);
    EXPECT_EQ(at(Key::skyPrivacy), 218);
    EXPECT_EQ(all[219], "ui.spirits.agent.claudeCode");
    EXPECT_EQ(all[220], "ui.spirits.agent.codex");
    EXPECT_EQ(all[221], "ui.look.region.cloth");
    EXPECT_EQ(all[230], "ui.look.region.outfit");
}

// The look keys of the list name exactly the palette's colours, in its order,
// and every region a class can recolour.
TEST(UITextKeyTest, LookKeysFollowTheHeroPalette) {
    std::vector<std::string> colors;
    std::set<std::string> regions;
    for (const auto& key : Key::all()) {
        if (key.starts_with("ui.look.color.")) {
            colors.push_back(key.substr(std::string_view("ui.look.color.").size()));
        } else if (key.starts_with("ui.look.region.")) {
            regions.insert(key.substr(std::string_view("ui.look.region.").size()));
        }
    }
    std::vector<std::string> palette;
    for (const HeroColor& color : HeroPalette::all()) {
        palette.push_back(color.id);
    }
    EXPECT_EQ(colors, palette);

    std::set<std::string> classRegions;
    for (const HeroClass heroClass : allCases<HeroClass>()) {
        for (const ColorRegion& region : Regions::of(heroClass)) {
            classRegions.insert(region.id);
        }
    }
    EXPECT_EQ(regions, classRegions);
}

TEST(UITextCatalogTest, EveryKeyHasATextAndNoTextLacksAKey) {
    const auto& all = Key::all();
    for (const auto& key : all) {
        const std::string* text = shipped().find(key);
        EXPECT_TRUE(text != nullptr && !text->empty()) << key;
    }
    for (const auto& [key, kinds] : argumentKinds()) {
        EXPECT_NE(std::find(all.begin(), all.end(), key), all.end()) << key;
    }
    EXPECT_EQ(argumentKinds().size(), 77u);
    // A stray entry is a misspelt key.
    const std::set<std::string, std::less<>> known(all.begin(), all.end());
    std::ifstream file(TextCatalog::resourceDirectory() / "ui.en.json");
    const auto document = nlohmann::json::parse(file, nullptr, false);
    ASSERT_TRUE(document.is_object());
    for (const auto& [key, value] : document.items()) {
        EXPECT_TRUE(known.contains(key)) << key;
    }
    const TextCatalog& catalog = shipped();
    EXPECT_EQ(UIText::text(catalog, "ui.no.such.key", {TextArgument::count(1)}, Locale{"en"}), "ui.no.such.key");
}

// Each formatted text takes its arguments exactly once each, in kind; each
// plain text holds no placeholder and no "%%", since it is shown as stored.
// What a handler exit() runs reads: by then exit() has destroyed the statics
// made after the handler's registration.
void readTextsAtExit() {
    std::cerr << UIText::text(Key::tabBattle) << " / " << GameText::text("achievement.bugBash.name") << '\n';
}

TEST(UITextCatalogTest, TheCataloguesReadFirstAfterAnExitHandlerStillAnswerIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::atexit(&readTextsAtExit);
            static_cast<void>(UIText::text(Key::tabBattle));
            static_cast<void>(GameText::text("achievement.bugBash.name"));
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "Battle / Bug Bash");
}

TEST(UITextCatalogTest, PlaceholdersMatchTheArguments) {
    const Locale en{"en"};
    for (const auto& key : Key::all()) {
        const std::string* text = shipped().find(key);
        ASSERT_NE(text, nullptr) << key;
        const auto kinds = argumentKinds().find(key);
        if (kinds == argumentKinds().end()) {
            EXPECT_EQ(text->find('%'), std::string::npos) << key << ": " << *text;
            continue;
        }
        std::vector<TextArgument> arguments;
        std::vector<std::string> shown;
        for (std::size_t i = 0; i < kinds->second.size(); ++i) {
            if (kinds->second[i] == 'N') {
                arguments.push_back(TextArgument::count(std::int64_t{90001} + static_cast<std::int64_t>(i)));
                shown.push_back(std::to_string(90001 + i));
            } else {
                shown.push_back("<arg" + std::to_string(i) + ">");
                arguments.push_back(TextArgument::text(shown.back()));
            }
        }
        const auto filled = formatText(*text, arguments, en);
        ASSERT_TRUE(filled.has_value()) << key << ": " << *text;
        std::size_t from = 0;
        for (const auto& value : shown) {
            const auto first = filled->find(value);
            EXPECT_NE(first, std::string::npos) << key << " drops " << value;
            EXPECT_EQ(filled->find(value, first + 1), std::string::npos) << key << " repeats " << value;
            // In order: positional placeholders may not reorder them either.
            EXPECT_GE(first, from) << key << ": " << *filled;
            from = first == std::string::npos ? from : first;
        }
    }
}

// The slots whose width the panel fixes. The pixel face is monospaced, one
// em per glyph; PanelLabel adds 0.5 pt of letter spacing.
TEST(UITextCatalogTest, TextsFitTheirSlots) {
    const auto textOf = [](std::string_view key) { return *shipped().find(key); };

    // The tab bar: 440 pt inside the panel, the settings tab 24 pt, seven
    // 3-pt gaps; each labelled tab is its label in 7-pt glyphs and 8 pt of
    // side space, all at full size (no shrinking).
    double tabs = 0;
    for (const auto key : {Key::tabBattle, Key::tabUpgrades, Key::tabGear, Key::tabGrimoire, Key::tabRunes,
                           Key::tabHistory, Key::tabSpirits}) {
        tabs += static_cast<double>(glyphs(textOf(key))) * 7 + 8;
    }
    EXPECT_LE(tabs, 440.0 - 24 - 7 * 3);

    // The Battle tab's four stat boxes share 440 pt with three 6-pt gaps and
    // 8 pt of padding each side: 89.5 pt of content. Their captions are
    // PanelLabels (7.5 pt a glyph).
    const double content = (440.0 - 3 * 6) / 4 - 16;
    for (const auto key : {Key::battleLevel, Key::battleStage, Key::battleGold, Key::battleRest}) {
        EXPECT_LE(static_cast<double>(glyphs(textOf(key))) * 7.5, content) << key;
    }
    // Their one-line sub-lines are in the 12-pt text face; at most 13 glyphs
    // with four-digit numbers fit the same width.
    const Locale en{"en"};
    const auto N = [](std::int64_t n) { return TextArgument::count(n); };
    const std::vector<std::pair<std::string_view, std::vector<TextArgument>>> subLines{
        {Key::battleWave, {N(10), N(10)}}, {Key::battleBest, {N(9999)}},       {Key::battleForge, {N(99)}},
        {Key::battleNextBoss, {N(9999)}},  {Key::battleBossBeaten, {N(9999)}}, {Key::battleRestBonus, {N(2)}},
        {Key::battleRestNone, {}},
    };
    for (const auto& [key, arguments] : subLines) {
        EXPECT_LE(glyphs(UIText::text(shipped(), key, arguments, en)), 13u) << key;
    }
}

}  // namespace
}  // namespace kestrovan
