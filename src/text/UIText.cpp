/*
 * Supplies the interface's texts by key and builds the list of keys the interface uses. The text()
 * overloads look a key up in a catalog, fill in arguments through formatText, and fall back to the
 * key itself, so a gap shows on screen as its key instead of an empty label. The shared catalog is
 * loaded on first use and then kept. In Key, small builders form the keys that depend on an
 * identifier, and all() joins the fixed keys with the results of those same builders.
 */
#include "text/UIText.h"

#include <array>
#include <initializer_list>

namespace kestrovan::UIText {

// Never destroyed: a text may still be asked for while exit() runs its
// handlers, after the statics made late in the run are gone.
const TextCatalog& catalog() {
    // The static reference is set up once, on the first call, even when several threads arrive
    // together. The languages are read at that moment, so a later change of the environment has no
    // effect on a running program. The object itself is on the heap and only the reference is
    // static, so nothing runs at exit to destroy it.
    static const TextCatalog& table =
        *new TextCatalog(TextCatalog::load(TextCatalog::resourceDirectory(), "ui", preferredLanguages()));
    return table;
}

// Does the work for the other two overloads, with the table passed in so that any catalog can be
// used. It always gives a string and reports no error; a caller can tell a failure only by the
// result being equal to the key.
std::string text(const TextCatalog& table, std::string_view key, const std::vector<TextArgument>& arguments,
                 const Locale& locale) {
    // Uses the lookup without a count, so a text stored with plural forms gives its "other" form
    // here, even if an argument is 1.
    const std::string* stored = table.find(key);
    if (stored == nullptr) {
        // A key such as "ui.look.color.tan" that no loaded language has is shown as written.
        return std::string(key);
    }
    if (arguments.empty()) {
        // Without arguments the text is returned exactly as stored and the formatter does not run.
        // A "%%" in such a text therefore stays two signs, while the same text with arguments
        // would show one.
        return *stored;
    }
    // Formatting fails if, for example, the text asks for "%lld" and the argument is a percentage.
    // Arguments that the text does not mention cause no failure.
    if (auto filled = formatText(*stored, arguments, locale)) {
        // `*filled` is not a plain local variable, so without the move the string would be copied
        // on return.
        return std::move(*filled);
    }
    // The stored text exists but does not fit the arguments. Showing the key avoids raw
    // placeholders on screen.
    return std::string(key);
}

std::string text(std::string_view key) {
    // The empty argument list makes the call return before the locale is used, so a default Locale
    // is enough.
    return text(catalog(), key, {}, Locale{});
}

std::string text(std::string_view key, const std::vector<TextArgument>& arguments, const Locale& locale) {
    return text(catalog(), key, arguments, locale);
}

namespace Key {

namespace {

// The hero's recolourable regions over every class, and the hero palette's
// colours in catalogue order (cloth, metal, hair, skin). The look screen
// labels each with its own key; the tests hold these lists to the palette.
constexpr std::array<std::string_view, 10> regionIDs{"cloth", "armor", "trim",  "skin",  "robe",
                                                     "hat",   "hair",  "cloak", "tunic", "outfit"};
// The size is part of the type and must change together with the list. Too many names fail to
// compile, but too few would leave empty entries at the end, and all() would then list the bare
// prefix "ui.look.color." as a key.
constexpr std::array<std::string_view, 36> colorIDs{
    "crimson",        "rose",         "cyan",  "indigo", "ivory",  "violet", "moss",   "slate",  "neon-cyan",
    "neon-pink",      "boss-crimson", "void",  "gold",   "steel",  "bronze", "silver", "copper", "onyx",
    "legendary-gold", "brown",        "black", "auburn", "blonde", "white",  "ash",    "ginger", "blue-black",
    "starlight",      "pale",         "peach", "tan",    "olive",  "amber",  "sienna", "umber",  "ebony"};
// Each name becomes a key through statusIcon() in all(); a new icon needs an entry here for its
// key to be listed.
constexpr std::array<std::string_view, 4> statusIcons{"warrior", "mage", "cleric", "sword"};
// The agents whose transcripts are read.
constexpr std::array<Agent, 2> readAgents{Agent::claudeCode, Agent::codex};

// Adds no separator, so the prefix has to end with its own dot. Reserving the full length first
// means the string allocates at most once.
std::string joined(std::string_view prefix, std::string_view rest) {
    std::string key;
    key.reserve(prefix.size() + rest.size());
    key.append(prefix).append(rest);
    return key;
}

// Copies each constant into a string owned by the list. It neither sorts nor removes duplicates,
// so the list keeps the order in which the constants are written.
void append(std::vector<std::string>& keys, std::initializer_list<std::string_view> constants) {
    for (const std::string_view key : constants) {
        keys.emplace_back(key);
    }
}

}  // namespace

// Gives "ui.statusIcon.mage" for "mage". The name is not checked against statusIcons; an unknown
// one simply produces a key that text() may not find and would show as it is.
std::string statusIcon(std::string_view icon) {
    return joined("ui.statusIcon.", icon);
}

std::string lookRegion(std::string_view region) {
    return joined("ui.look.region.", region);
}

// Colour names keep their hyphens: "neon-cyan" gives "ui.look.color.neon-cyan".
std::string lookColor(std::string_view color) {
    return joined("ui.look.color.", color);
}

// Builds the key from the tier's raw value and the outcome, so each tier has two separate texts.
// Changing a tier's raw value changes its keys, and the catalogs must follow.
std::string battleBossLost(BossLossTier tier, bool escaped) {
    std::string key = joined("ui.battle.bossLost.", rawValue(tier));
    key += escaped ? ".escaped" : ".fell";
    return key;
}

// The agent's raw value is the last part of the key, so it ties the catalog entries to that value.
std::string spiritsAgent(Agent agent) {
    return joined("ui.spirits.agent.", rawValue(agent));
}

// Lists both outcomes for every tier that allCases gives, the ".fell" key before the ".escaped"
// key. Three tiers, for instance, would give six keys. A tier added to the enum's cases is picked
// up without a change here.
const std::vector<std::string>& battleBossLostAll() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> list;
        for (const BossLossTier tier : allCases<BossLossTier>()) {
            list.push_back(battleBossLost(tier, false));
            list.push_back(battleBossLost(tier, true));
        }
        return list;
    }();
    return keys;
}

// Gathers the keys without looking into any catalog, so a key in this list may still have no text.
// The fixed constants are written out by hand, and a new one is missing from the result until it
// is added below; the keys built from identifiers come from loops.
const std::vector<std::string>& all() {
    // The lambda lets the list be filled step by step and still be const. It runs once, on the
    // first call, and later calls return the same vector.
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> list;
        // Only a hint that saves reallocations while the list grows; a different number of keys
        // still works.
        list.reserve(268);
        append(list, {tabBattle,          tabUpgrades,        tabGear,
                      tabGrimoire,        tabRunes,           tabHistory,
                      tabSpirits,         tabSettings,        menuOpenPanel,
                      menuPause,          menuResume,         menuSettings,
                      menuQuit,           panelNoGame,        battleLevel,
                      battleStage,        battleWave,         battleHP,
                      battleHPValue,      battleShield,       battleGold,
                      battleRest,         battleBest,         battleForge,
                      battleRestBonus,    battleRestNone,     battleBossStage,
                      battleBossReady,    battleBossFighting, battleFight,
                      battleNextBoss,     battleBossBeaten,   battleStalledRebirth,
                      battleStalledAdvice});
        // The first call to battleBossLostAll() may happen here and builds its own static list
        // before this one is finished. That function does not call all(), so the two
        // initializations cannot wait for each other. The insert places these keys right after the
        // other battle texts.
        list.insert(list.end(), battleBossLostAll().begin(), battleBossLostAll().end());
        append(list, {battleMana,
                      battleManaMinutes,
                      battleManaUnderMinute,
                      battleManaHelp,
                      upgradesChooseOne,
                      upgradesChooseWaiting,
                      upgradesNoChoice,
                      upgradesLevel,
                      upgradesGeneral,
                      upgradesEvolution,
                      upgradesCardLevel,
                      upgradesCardNew,
                      upgradesThisRun,
                      upgradesNoneYet,
                      upgradesNextEvolution,
                      upgradesNextEvolutionNeeds,
                      upgradesHoverLevel,
                      upgradesHoverNext,
                      upgradesHoverMax,
                      upgradesHoverNoLevels,
                      upgradesHoverKeepsOne,
                      upgradesHoverKeepsBoth,
                      gearEmpty,
                      gearAttack,
                      gearHealth,
                      gearAttackHealth,
                      gearBackpack,
                      gearHint,
                      gearForgeLevel,
                      gearForgeBonus,
                      gearForgeButton,
                      gearCompareAttack,
                      gearCompareHealth,
                      gearCompareAttackHealth,
                      gearCompareSame,
                      gearCompareEmpty,
                      messageRecoveredFromBackup,
                      messageStartedFresh,
                      messageWriteFailing,
                      messageTooNew,
                      messageNotchAppNote,
                      messageIslandAppNote,
                      messageSettingsSetAside,
                      grimoireItems,
                      grimoireKind,
                      grimoireAtStage,
                      grimoireEvolutions,
                      grimoireClasses,
                      grimoireBosses,
                      grimoireNoBosses,
                      grimoireMonsters,
                      grimoireMetIn,
                      grimoireBossStage,
                      grimoireSpirits,
                      grimoireAwakenedBy,
                      grimoireSpiritHint,
                      runesRebirthNow,
                      runesWorthIt,
                      runesRebirthBody,
                      runesLocked,
                      runesRebirth,
                      runesShop,
                      runesLevel,
                      settingsSectionGame,
                      settingsSectionDisplay,
                      settingsStrip,
                      settingsStripOff,
                      settingsStripNoNotch,
                      settingsStripNoTray,
                      settingsSideLeft,
                      settingsSideRight,
                      settingsSideBelow,
                      settingsHideFullscreen,
                      settingsAutoChoose,
                      settingsProfileClass,
                      settingsProfileAttack,
                      settingsProfileDefense,
                      settingsProfileGold,
                      settingsAutoEquip,
                      settingsAutoForge,
                      settingsAutoBoss,
                      settingsAutoRebirth,
                      classTitle,
                      classBack,
                      classFirstLaunch,
                      classRebirth,
                      historyRun,
                      historyCurrent,
                      historyStageLevel,
                      historyFocusDate,
                      historyHours,
                      historyMinutes,
                      historyNow,
                      historyTitle,
                      historyDecisions,
                      historyNoDecisions,
                      historyLevelShort,
                      historyAutoShort,
                      historyDamage,
                      historySupport,
                      historyNoImpact,
                      historyShare,
                      historyTileDeaths,
                      historyTileBosses,
                      historyTileGold,
                      historyTileGoldSpent,
                      historyTileKills,
                      historyKillsByKind,
                      shareTitle,
                      shareBack,
                      shareCopy,
                      shareCopied,
                      shareShare,
                      shareBrand,
                      shareHeadline,
                      shareHoursMinutes,
                      shareFocus,
                      shareLevel,
                      shareBoss,
                      shareBosses,
                      shareBug,
                      shareBugs,
                      shareRune,
                      shareRunes,
                      shareCarriedBy,
                      shareAnd,
                      shareOpen,
                      shareSaveCopy,
                      shareShowInFolder,
                      shareSaveTitle,
                      shareSavePrompt,
                      lookTitle,
                      lookDefault,
                      lookBack,
                      lookRest,
                      lookHint,
                      lookButton,
                      lookLockBoss,
                      lookLockBosses,
                      lookLockRebirth,
                      lookLockRebirths,
                      lookLockLegendary,
                      lookLockAchievements,
                      lookLockedLine,
                      gearLook,
                      gearLookEdit,
                      settingsStatusIcon,
                      settingsStatusIconAlways,
                      settingsTextSize,
                      settingsVersion,
                      grantPanelMessage,
                      grantPanelPrompt,
                      spiritsNotConnected,
                      spiritsConnectedNoTokens,
                      spiritsConnectedJustNow,
                      spiritsConnectedMinutes,
                      spiritsConnectedHours,
                      spiritsReconnect,
                      spiritsUnrecognized,
                      spiritsWrongFolder,
                      spiritsFailed,
                      spiritsConnect,
                      spiritsDisconnect,
                      spiritsPrivacy,
                      spiritsReadsLink,
                      spiritsHowMana,
                      spiritsEarnedToday,
                      skyToggle,
                      skyFromLocation,
                      skyFromZone,
                      skyFromZoneNoCity,
                      skyServicesOff,
                      skyDenied,
                      skyNoRise,
                      skyNoSet,
                      skyUpdateLocation,
                      skyUseLocation,
                      skyOpenSettings,
                      skyPrivacy});
        // From here on the keys come from the same builders that are used to ask for a single
        // text, so the spelling in the list and in a lookup cannot drift apart. Only agents in
        // readAgents are included; another agent would still get a key from spiritsAgent(), but it
        // is not listed.
        for (const Agent agent : readAgents) {
            list.push_back(spiritsAgent(agent));
        }
        // One key for each region in regionIDs, whichever class uses it.
        for (const std::string_view region : regionIDs) {
            list.push_back(lookRegion(region));
        }
        for (const std::string_view color : colorIDs) {
            list.push_back(lookColor(color));
        }
        // The status icons close the list, so a new group added after this loop leaves the
        // positions of the earlier keys unchanged.
        for (const std::string_view icon : statusIcons) {
            list.push_back(statusIcon(icon));
        }
        return list;
    }();
    return keys;
}

}  // namespace Key

}  // namespace kestrovan::UIText
