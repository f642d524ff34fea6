/*
 * Finds the wording of the interface by key, such as "ui.gear.hint", and fills in arguments when
 * the caller passes them. A failed look-up raises no error: the key itself comes back, so a
 * mistake appears on screen as a raw key. The constants and the key-building functions both yield
 * plain strings, and text() accepts either kind. Because the catalog is read once, its language
 * stays fixed for the whole run; the locale passed to text() affects only how arguments are filled
 * in. A new key also belongs in the list that all() returns, at its place in the catalogue order.
 */
#pragma once

// Look-up of the interface's texts ("ui.<area>.<name>") in the UI catalog.
// A text with arguments holds its own placeholders.

#include "core/Identifiers.h"
#include "text/Locale.h"
#include "text/TextArgument.h"
#include "text/TextCatalog.h"

#include <string>
#include <string_view>
#include <vector>

namespace kestrovan::UIText {

// The stored text, unformatted, or `key` itself when the catalog has none.
std::string text(std::string_view key);

// With arguments the stored text is filled with them for `locale`; without,
// it is returned as stored. A missing text, or one whose placeholders do not
// fit the arguments, gives `key`.
std::string text(std::string_view key, const std::vector<TextArgument>& arguments,
                 const Locale& locale = Locale::current());

// The same look-up in a given catalog (tests, tools).
std::string text(const TextCatalog& catalog, std::string_view key, const std::vector<TextArgument>& arguments,
                 const Locale& locale);

// The catalog in use: "ui" from the program's resources in the user's
// languages, read once on first use.
const TextCatalog& catalog();

// The keys of the catalog. A key is an ordinary text: any text can be looked
// up, and these are the names the code uses for them.
namespace Key {

// tab
inline constexpr std::string_view tabBattle = "ui.tab.battle";
// The constant's name joins the area and the last part of the key, but nothing checks that the two
// agree, since text() sees only the string. Renaming the constant breaks the build wherever it is
// used. Changing the string still compiles and makes the look-up miss, so the string and the
// catalog have to change together.
inline constexpr std::string_view tabUpgrades = "ui.tab.upgrades";
inline constexpr std::string_view tabGear = "ui.tab.gear";
inline constexpr std::string_view tabGrimoire = "ui.tab.grimoire";
inline constexpr std::string_view tabRunes = "ui.tab.runes";
inline constexpr std::string_view tabHistory = "ui.tab.history";
inline constexpr std::string_view tabSpirits = "ui.tab.spirits";
// Not the same entry as menuSettings, "ui.menu.settings". The area is part of the key, so two
// texts with the same last part are stored and changed apart, even where their wording is alike.
inline constexpr std::string_view tabSettings = "ui.tab.settings";

// menu
inline constexpr std::string_view menuOpenPanel = "ui.menu.openPanel";
// Being inline constexpr, the constant can sit in a header that many source files include and is
// ready before any code runs. The view points at a string literal, which lives as long as the
// program, so a key can be kept or passed on without copying it.
inline constexpr std::string_view menuPause = "ui.menu.pause";
inline constexpr std::string_view menuResume = "ui.menu.resume";
inline constexpr std::string_view menuSettings = "ui.menu.settings";
inline constexpr std::string_view menuQuit = "ui.menu.quit";

// panel
inline constexpr std::string_view panelNoGame = "ui.panel.noGame";

// battle
inline constexpr std::string_view battleLevel = "ui.battle.level";
// Neither the type nor the name of a key tells which arguments its text takes. That is an
// agreement between the calling code and the stored text, and a mismatch makes text() return the
// key, here "ui.battle.stage". When the placeholders of a stored text change, its callers have to
// change too.
inline constexpr std::string_view battleStage = "ui.battle.stage";
inline constexpr std::string_view battleWave = "ui.battle.wave";
// The name has HP in capitals where the key has "hp". A key therefore cannot be worked out from a
// constant's name by rule; copy the string itself when adding an entry to the catalog.
inline constexpr std::string_view battleHP = "ui.battle.hp";
inline constexpr std::string_view battleHPValue = "ui.battle.hpValue";
inline constexpr std::string_view battleShield = "ui.battle.shield";
inline constexpr std::string_view battleGold = "ui.battle.gold";
inline constexpr std::string_view battleRest = "ui.battle.rest";
inline constexpr std::string_view battleBest = "ui.battle.best";
inline constexpr std::string_view battleForge = "ui.battle.forge";
inline constexpr std::string_view battleRestBonus = "ui.battle.restBonus";
inline constexpr std::string_view battleRestNone = "ui.battle.restNone";
inline constexpr std::string_view battleBossStage = "ui.battle.bossStage";
inline constexpr std::string_view battleBossReady = "ui.battle.bossReady";
inline constexpr std::string_view battleBossFighting = "ui.battle.bossFighting";
inline constexpr std::string_view battleFight = "ui.battle.fight";
inline constexpr std::string_view battleNextBoss = "ui.battle.nextBoss";
inline constexpr std::string_view battleBossBeaten = "ui.battle.bossBeaten";
inline constexpr std::string_view battleStalledRebirth = "ui.battle.stalledRebirth";
// In all() this key and battleMana are not neighbours: the six boss-loss keys stand between them.
// They have no constants here because battleBossLost() builds them from a tier and an outcome. A
// constant added between these two lines needs a decision on which side of that family it goes.
inline constexpr std::string_view battleStalledAdvice = "ui.battle.stalledAdvice";
inline constexpr std::string_view battleMana = "ui.battle.mana";
inline constexpr std::string_view battleManaMinutes = "ui.battle.manaMinutes";
// Separate from battleManaMinutes because text() never picks another key by the value of an
// argument. The calling code has to decide which of the two to look up.
inline constexpr std::string_view battleManaUnderMinute = "ui.battle.manaUnderMinute";
inline constexpr std::string_view battleManaHelp = "ui.battle.manaHelp";

// upgrades
inline constexpr std::string_view upgradesChooseOne = "ui.upgrades.chooseOne";
inline constexpr std::string_view upgradesChooseWaiting = "ui.upgrades.chooseWaiting";
inline constexpr std::string_view upgradesNoChoice = "ui.upgrades.noChoice";
// "ui.battle.level", "ui.upgrades.level", "ui.runes.level" and "ui.share.level" are four
// independent entries. Each may have its own wording and placeholders, so one cannot be swapped
// for another just because the last part matches.
inline constexpr std::string_view upgradesLevel = "ui.upgrades.level";
inline constexpr std::string_view upgradesGeneral = "ui.upgrades.general";
inline constexpr std::string_view upgradesEvolution = "ui.upgrades.evolution";
inline constexpr std::string_view upgradesCardLevel = "ui.upgrades.cardLevel";
inline constexpr std::string_view upgradesCardNew = "ui.upgrades.cardNew";
inline constexpr std::string_view upgradesThisRun = "ui.upgrades.thisRun";
inline constexpr std::string_view upgradesNoneYet = "ui.upgrades.noneYet";
inline constexpr std::string_view upgradesNextEvolution = "ui.upgrades.nextEvolution";
inline constexpr std::string_view upgradesNextEvolutionNeeds = "ui.upgrades.nextEvolutionNeeds";
inline constexpr std::string_view upgradesHoverLevel = "ui.upgrades.hoverLevel";
inline constexpr std::string_view upgradesHoverNext = "ui.upgrades.hoverNext";
inline constexpr std::string_view upgradesHoverMax = "ui.upgrades.hoverMax";
inline constexpr std::string_view upgradesHoverNoLevels = "ui.upgrades.hoverNoLevels";
inline constexpr std::string_view upgradesHoverKeepsOne = "ui.upgrades.hoverKeepsOne";
inline constexpr std::string_view upgradesHoverKeepsBoth = "ui.upgrades.hoverKeepsBoth";

// gear
inline constexpr std::string_view gearEmpty = "ui.gear.empty";
inline constexpr std::string_view gearAttack = "ui.gear.attack";
inline constexpr std::string_view gearHealth = "ui.gear.health";
// Easily mistaken for gearCompareAttackHealth, whose arguments are signed differences between two
// items. Both are plain string_views, so the compiler accepts either one in the other's place.
inline constexpr std::string_view gearAttackHealth = "ui.gear.attackHealth";
inline constexpr std::string_view gearBackpack = "ui.gear.backpack";
// Looked up without arguments, so it is returned exactly as stored. GearModel::lines() puts it
// last, and only for an item in the backpack, not for one being worn.
inline constexpr std::string_view gearHint = "ui.gear.hint";
// Takes one argument, a count: the forge level just as GearModel::forgeBox() receives it.
inline constexpr std::string_view gearForgeLevel = "ui.gear.forgeLevel";
// Takes one count, the bonus already turned into whole per cent: a rate of 0.05 arrives as 5. Only
// the number is passed, so any per cent sign has to be part of the stored text.
inline constexpr std::string_view gearForgeBonus = "ui.gear.forgeBonus";
// Takes one text argument rather than a count. The cost has already gone through
// PanelModel::number(), so the way the number is written is settled before the stored text is
// filled.
inline constexpr std::string_view gearForgeButton = "ui.gear.forgeButton";
// Used for a weapon. Its one argument is a finished text that already begins with "+" or "-", so a
// sign written into the stored text as well would show up twice.
inline constexpr std::string_view gearCompareAttack = "ui.gear.compareAttack";
// The counterpart of gearCompareAttack for armour: one signed text, the difference in health.
inline constexpr std::string_view gearCompareHealth = "ui.gear.compareHealth";
// Used for an amulet, the one slot that gives both figures. The first argument is the attack
// difference and the second the health difference. Both are texts, so swapping them in the call
// would go unnoticed and show each number in the other's place.
inline constexpr std::string_view gearCompareAttackHealth = "ui.gear.compareAttackHealth";
// Replaces the three keys above when every difference that counts for the slot is zero. It takes
// no arguments, so no "+0" is ever passed to it.
inline constexpr std::string_view gearCompareSame = "ui.gear.compareSame";
// Used for a backpack item whose slot is empty, where there is no worn item to subtract.
// GearModel::lines() gives it the tone of an improvement.
inline constexpr std::string_view gearCompareEmpty = "ui.gear.compareEmpty";
inline constexpr std::string_view gearLook = "ui.gear.look";
inline constexpr std::string_view gearLookEdit = "ui.gear.lookEdit";

// message
inline constexpr std::string_view messageRecoveredFromBackup = "ui.message.recoveredFromBackup";
inline constexpr std::string_view messageStartedFresh = "ui.message.startedFresh";
inline constexpr std::string_view messageWriteFailing = "ui.message.writeFailing";
inline constexpr std::string_view messageTooNew = "ui.message.tooNew";
inline constexpr std::string_view messageNotchAppNote = "ui.message.notchAppNote";
inline constexpr std::string_view messageIslandAppNote = "ui.message.islandAppNote";
inline constexpr std::string_view messageSettingsSetAside = "ui.message.settingsSetAside";

// grimoire
inline constexpr std::string_view grimoireItems = "ui.grimoire.items";
inline constexpr std::string_view grimoireKind = "ui.grimoire.kind";
inline constexpr std::string_view grimoireAtStage = "ui.grimoire.atStage";
inline constexpr std::string_view grimoireEvolutions = "ui.grimoire.evolutions";
inline constexpr std::string_view grimoireClasses = "ui.grimoire.classes";
inline constexpr std::string_view grimoireBosses = "ui.grimoire.bosses";
inline constexpr std::string_view grimoireNoBosses = "ui.grimoire.noBosses";
inline constexpr std::string_view grimoireMonsters = "ui.grimoire.monsters";
inline constexpr std::string_view grimoireMetIn = "ui.grimoire.metIn";
inline constexpr std::string_view grimoireBossStage = "ui.grimoire.bossStage";
inline constexpr std::string_view grimoireSpirits = "ui.grimoire.spirits";
inline constexpr std::string_view grimoireAwakenedBy = "ui.grimoire.awakenedBy";
inline constexpr std::string_view grimoireSpiritHint = "ui.grimoire.spiritHint";

// runes
inline constexpr std::string_view runesRebirthNow = "ui.runes.rebirthNow";
inline constexpr std::string_view runesWorthIt = "ui.runes.worthIt";
inline constexpr std::string_view runesRebirthBody = "ui.runes.rebirthBody";
inline constexpr std::string_view runesLocked = "ui.runes.locked";
inline constexpr std::string_view runesRebirth = "ui.runes.rebirth";
inline constexpr std::string_view runesShop = "ui.runes.shop";
inline constexpr std::string_view runesLevel = "ui.runes.level";

// settings
inline constexpr std::string_view settingsSectionGame = "ui.settings.sectionGame";
inline constexpr std::string_view settingsSectionDisplay = "ui.settings.sectionDisplay";
inline constexpr std::string_view settingsStrip = "ui.settings.strip";
inline constexpr std::string_view settingsStripOff = "ui.settings.stripOff";
inline constexpr std::string_view settingsStripNoNotch = "ui.settings.stripNoNotch";
inline constexpr std::string_view settingsStripNoTray = "ui.settings.stripNoTray";
inline constexpr std::string_view settingsSideLeft = "ui.settings.sideLeft";
inline constexpr std::string_view settingsSideRight = "ui.settings.sideRight";
inline constexpr std::string_view settingsSideBelow = "ui.settings.sideBelow";
inline constexpr std::string_view settingsHideFullscreen = "ui.settings.hideFullscreen";
inline constexpr std::string_view settingsAutoChoose = "ui.settings.autoChoose";
inline constexpr std::string_view settingsProfileClass = "ui.settings.profileClass";
inline constexpr std::string_view settingsProfileAttack = "ui.settings.profileAttack";
inline constexpr std::string_view settingsProfileDefense = "ui.settings.profileDefense";
inline constexpr std::string_view settingsProfileGold = "ui.settings.profileGold";
inline constexpr std::string_view settingsAutoEquip = "ui.settings.autoEquip";
inline constexpr std::string_view settingsAutoForge = "ui.settings.autoForge";
inline constexpr std::string_view settingsAutoBoss = "ui.settings.autoBoss";
inline constexpr std::string_view settingsAutoRebirth = "ui.settings.autoRebirth";
// The first of the "last four settings keys" that all() moves behind the look keys. A settings key
// added after settingsVersion would change which four that phrase means, so check the order there
// too. This key is also unrelated to statusIcon(), whose keys begin with "ui.statusIcon." and not
// "ui.settings.".
inline constexpr std::string_view settingsStatusIcon = "ui.settings.statusIcon";
inline constexpr std::string_view settingsStatusIconAlways = "ui.settings.statusIconAlways";
inline constexpr std::string_view settingsTextSize = "ui.settings.textSize";
inline constexpr std::string_view settingsVersion = "ui.settings.version";

// class
inline constexpr std::string_view classTitle = "ui.class.title";
inline constexpr std::string_view classBack = "ui.class.back";
inline constexpr std::string_view classFirstLaunch = "ui.class.firstLaunch";
inline constexpr std::string_view classRebirth = "ui.class.rebirth";

// history
inline constexpr std::string_view historyRun = "ui.history.run";
inline constexpr std::string_view historyCurrent = "ui.history.current";
inline constexpr std::string_view historyStageLevel = "ui.history.stageLevel";
inline constexpr std::string_view historyFocusDate = "ui.history.focusDate";
inline constexpr std::string_view historyHours = "ui.history.hours";
inline constexpr std::string_view historyMinutes = "ui.history.minutes";
inline constexpr std::string_view historyNow = "ui.history.now";
inline constexpr std::string_view historyTitle = "ui.history.title";
inline constexpr std::string_view historyDecisions = "ui.history.decisions";
inline constexpr std::string_view historyNoDecisions = "ui.history.noDecisions";
// Heading of a decision tree column without an automatic pick, which includes a column whose
// recorded pick is not valid. Its one argument is a count, the hero's level.
inline constexpr std::string_view historyLevelShort = "ui.history.levelShort";
// Heading of a column whose pick is marked automatic. DecisionTreeLayout::heading() chooses
// between this key and historyLevelShort inside a single call, so both get the same one count. If
// only one of the two texts is given other placeholders, its headings turn into the raw key.
inline constexpr std::string_view historyAutoShort = "ui.history.autoShort";
inline constexpr std::string_view historyDamage = "ui.history.damage";
inline constexpr std::string_view historySupport = "ui.history.support";
inline constexpr std::string_view historyNoImpact = "ui.history.noImpact";
inline constexpr std::string_view historyShare = "ui.history.share";
inline constexpr std::string_view historyTileDeaths = "ui.history.tileDeaths";
inline constexpr std::string_view historyTileBosses = "ui.history.tileBosses";
inline constexpr std::string_view historyTileGold = "ui.history.tileGold";
inline constexpr std::string_view historyTileGoldSpent = "ui.history.tileGoldSpent";
inline constexpr std::string_view historyTileKills = "ui.history.tileKills";
inline constexpr std::string_view historyKillsByKind = "ui.history.killsByKind";

// share
inline constexpr std::string_view shareTitle = "ui.share.title";
inline constexpr std::string_view shareBack = "ui.share.back";
inline constexpr std::string_view shareCopy = "ui.share.copy";
inline constexpr std::string_view shareCopied = "ui.share.copied";
// The first "share" is the area and the second the last part. historyShare, "ui.history.share",
// has the same last part but belongs to the history keys.
inline constexpr std::string_view shareShare = "ui.share.share";
inline constexpr std::string_view shareBrand = "ui.share.brand";
inline constexpr std::string_view shareHeadline = "ui.share.headline";
inline constexpr std::string_view shareHoursMinutes = "ui.share.hoursMinutes";
inline constexpr std::string_view shareFocus = "ui.share.focus";
inline constexpr std::string_view shareLevel = "ui.share.level";
inline constexpr std::string_view shareBoss = "ui.share.boss";
// A second entry beside shareBoss, just as shareBugs stands beside shareBug and shareRunes beside
// shareRune. text() looks up exactly the key it is given, so the caller settles on one of the pair
// before the look-up, whatever number it then passes.
inline constexpr std::string_view shareBosses = "ui.share.bosses";
inline constexpr std::string_view shareBug = "ui.share.bug";
inline constexpr std::string_view shareBugs = "ui.share.bugs";
inline constexpr std::string_view shareRune = "ui.share.rune";
inline constexpr std::string_view shareRunes = "ui.share.runes";
inline constexpr std::string_view shareCarriedBy = "ui.share.carriedBy";
// The area in front also keeps the names legal: `and` on its own is a reserved word in C++, as is
// `default`, which appears in lookDefault.
inline constexpr std::string_view shareAnd = "ui.share.and";
// the share menu under the Share button
inline constexpr std::string_view shareOpen = "ui.share.open";
inline constexpr std::string_view shareSaveCopy = "ui.share.saveCopy";
inline constexpr std::string_view shareShowInFolder = "ui.share.showInFolder";
// the save dialog's title and confirm button
inline constexpr std::string_view shareSaveTitle = "ui.share.saveTitle";
inline constexpr std::string_view shareSavePrompt = "ui.share.savePrompt";

// look
inline constexpr std::string_view lookTitle = "ui.look.title";
inline constexpr std::string_view lookDefault = "ui.look.default";
inline constexpr std::string_view lookBack = "ui.look.back";
inline constexpr std::string_view lookRest = "ui.look.rest";
inline constexpr std::string_view lookHint = "ui.look.hint";
inline constexpr std::string_view lookButton = "ui.look.button";
inline constexpr std::string_view lookLockBoss = "ui.look.lockBoss";
inline constexpr std::string_view lookLockBosses = "ui.look.lockBosses";
inline constexpr std::string_view lookLockRebirth = "ui.look.lockRebirth";
inline constexpr std::string_view lookLockRebirths = "ui.look.lockRebirths";
inline constexpr std::string_view lookLockLegendary = "ui.look.lockLegendary";
inline constexpr std::string_view lookLockAchievements = "ui.look.lockAchievements";
// lookRegion() and lookColor() build further keys that begin with "ui.look.", but those have a
// fourth part, as in "ui.look.region.<id>". The constants here stop at three parts, so the two
// kinds cannot collide.
inline constexpr std::string_view lookLockedLine = "ui.look.lockedLine";

// grant
inline constexpr std::string_view grantPanelMessage = "ui.grant.panelMessage";
inline constexpr std::string_view grantPanelPrompt = "ui.grant.panelPrompt";

// spirits
inline constexpr std::string_view spiritsNotConnected = "ui.spirits.notConnected";
inline constexpr std::string_view spiritsConnectedNoTokens = "ui.spirits.connectedNoTokens";
inline constexpr std::string_view spiritsConnectedJustNow = "ui.spirits.connectedJustNow";
inline constexpr std::string_view spiritsConnectedMinutes = "ui.spirits.connectedMinutes";
inline constexpr std::string_view spiritsConnectedHours = "ui.spirits.connectedHours";
inline constexpr std::string_view spiritsReconnect = "ui.spirits.reconnect";
inline constexpr std::string_view spiritsUnrecognized = "ui.spirits.unrecognized";
inline constexpr std::string_view spiritsWrongFolder = "ui.spirits.wrongFolder";
inline constexpr std::string_view spiritsFailed = "ui.spirits.failed";
inline constexpr std::string_view spiritsConnect = "ui.spirits.connect";
inline constexpr std::string_view spiritsDisconnect = "ui.spirits.disconnect";
inline constexpr std::string_view spiritsPrivacy = "ui.spirits.privacy";
inline constexpr std::string_view spiritsReadsLink = "ui.spirits.readsLink";
inline constexpr std::string_view spiritsHowMana = "ui.spirits.howMana";
// The area also holds the keys that spiritsAgent() builds, "ui.spirits.agent.<agent>". all() does
// not list them at this point but after the last constant, and only for agents that have
// transcript readers.
inline constexpr std::string_view spiritsEarnedToday = "ui.spirits.earnedToday";

// sky
inline constexpr std::string_view skyToggle = "ui.sky.toggle";
inline constexpr std::string_view skyFromLocation = "ui.sky.fromLocation";
inline constexpr std::string_view skyFromZone = "ui.sky.fromZone";
inline constexpr std::string_view skyFromZoneNoCity = "ui.sky.fromZoneNoCity";
inline constexpr std::string_view skyServicesOff = "ui.sky.servicesOff";
inline constexpr std::string_view skyDenied = "ui.sky.denied";
inline constexpr std::string_view skyNoRise = "ui.sky.noRise";
inline constexpr std::string_view skyNoSet = "ui.sky.noSet";
inline constexpr std::string_view skyUpdateLocation = "ui.sky.updateLocation";
inline constexpr std::string_view skyUseLocation = "ui.sky.useLocation";
inline constexpr std::string_view skyOpenSettings = "ui.sky.openSettings";
// Even with the keys that all() moves, this stays the last constant in its order, and the agents'
// keys come next. A constant added below belongs between the two.
inline constexpr std::string_view skyPrivacy = "ui.sky.privacy";

// Keys whose last part is the raw value of another type. Each only builds
// the text; nothing is looked up.
// "ui.statusIcon.<icon>" for a status icon's raw value ("warrior", "sword").
std::string statusIcon(std::string_view icon);
// "ui.look.region.<id>" for a recolourable region of the hero.
std::string lookRegion(std::string_view region);
// "ui.look.color.<id>" for a colour of the hero palette.
std::string lookColor(std::string_view color);
// "ui.battle.bossLost.<tier>.escaped" or "ui.battle.bossLost.<tier>.fell".
std::string battleBossLost(BossLossTier tier, bool escaped);
// "ui.spirits.agent.<agent>".
std::string spiritsAgent(Agent agent);

// The six boss-loss keys: per tier in declared order, "fell" then "escaped".
const std::vector<std::string>& battleBossLostAll();

// Every key the catalog must hold, in catalogue order: the constants above
// (the boss-loss family after "ui.battle.stalledAdvice"; "ui.gear.look",
// "ui.gear.lookEdit" and the last four settings keys after the look keys),
// then the agents that have transcript readers, the hero's colour regions,
// the hero palette's colours and the status icons.
const std::vector<std::string>& all();

}  // namespace Key

}  // namespace kestrovan::UIText
