/*
 * Keeps the Settings tab's texts, flags and indexes in step with the panel state, the display
 * settings and the game's preferences, and passes the user's choices back to them. A choice goes
 * to its owner first, and the tab follows when the owner reports back through the settings
 * observer, a panel state signal or setSnapshot. refresh rebuilds the cached texts from the first
 * two sources, while preferences are compared and cached on their own. Readers share one change
 * signal, so it must be emitted after the fields are complete.
 */
#include "panel/SettingsTabModel.h"

#include "base/Enum.h"
#include "game/Snapshot.h"
#include "panel/QtText.h"
#include "text/UIText.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>

#include <algorithm>
#include <cmath>
#include <map>

namespace kestrovan {

namespace {

// The entry of a list at a QML index, none outside it.
template <class List>
std::optional<typename List::value_type> entryAt(const List& list, int index) {
    // Both ends are checked before the cast to an unsigned index, where -1 would become a huge
    // number. An empty list gives none for every index.
    if (index < 0 || index >= static_cast<int>(list.size())) {
        return std::nullopt;
    }
    return list[static_cast<std::size_t>(index)];
}

}  // namespace

SettingsTabModel::SettingsTabModel(PanelState& state, DisplaySettings& settings, DesktopActions& desktop,
                                   MainQueue& queue, Clock now, QObject* parent)
    : QObject(parent), state_(state), settings_(settings), desktop_(desktop), queue_(queue), now_(std::move(now)) {
    // The source is looked up at each call, not captured, so a new one counts from the next
    // rebuild. Without a source there is no status line.
    skyStatus = [this](SolarInstant instant) -> std::optional<SkyStatus> {
        const auto& source = state_.skySource();
        if (!source) {
            return std::nullopt;
        }
        return skyStatusAt(*source, instant);
    };
    // A display change may have switched the sky on or off, so the timer is checked again after
    // the texts.
    observer_ = settings_.observe([this] {
        refresh();
        updateSkyTimer();
    });
    for (auto signal : {&PanelState::settingsSectionChanged, &PanelState::settingsExtraSelectedChanged,
                        &PanelState::isPausedChanged, &PanelState::skySourceChanged}) {
        QObject::connect(&state_, signal, this, &SettingsTabModel::refresh);
    }
    // Runs while the public hooks still have their defaults; an appVersion or trayShown assigned
    // later shows only after the next refresh.
    refresh();
}

SettingsTabModel::~SettingsTabModel() {
    // The settings and the queue outlive the model and their callbacks capture it, so both must be
    // cut off here. Qt drops the panel state's connections by itself.
    settings_.removeObserver(observer_);
    if (skyTimer_) {
        skyTimer_->invalidate();
    }
}

void SettingsTabModel::setSnapshot(const Snapshot& snapshot) {
    setPreferencesShown(snapshot.state.preferences);
}

void SettingsTabModel::setPreferencesShown(const Preferences& preferences) {
    // A snapshot that leaves the preferences as they were sends no signal, so the tab is not read
    // again for nothing.
    if (preferences == preferences_) {
        return;
    }
    preferences_ = preferences;
    Q_EMIT changed();
}

void SettingsTabModel::setShown(bool shown) {
    if (shown == shown_) {
        return;
    }
    shown_ = shown;
    // The tray state and the version come from plain calls that announce no change, so they are
    // read again whenever the tab appears.
    if (shown_) {
        refresh();
    }
    updateSkyTimer();
}

void SettingsTabModel::refresh() {
    const std::optional<std::string> extraTitle =
        hasExtra() ? std::optional(state_.settingsExtra->title) : std::nullopt;
    pageTitles_.clear();
    const auto entries = SettingsPage::entries(hasExtra());
    for (const auto& entry : entries) {
        pageTitles_.push_back(toQString(SectionBar::title(entry, extraTitle)));
    }
    const SettingsPage current =
        SectionBar::current(state_.settingsSection(), hasExtra(), state_.settingsExtraSelected());
    // The index is the page's position among the same entries the titles were built from. A page
    // not among them gives the number of entries, which matches no title.
    currentPage_ = static_cast<int>(std::find(entries.begin(), entries.end(), current) - entries.begin());
    const AppVersion version = appVersion();
    versionLabel_ = toQString(
        UIText::text(UIText::Key::settingsVersion,
                     {TextArgument::text(SettingsTab::versionText(version.shortVersion, version.identifier))}));
    // The flags are kept as well as shown: chooseStrip uses them to refuse a segment that is
    // disabled.
    const SettingsTab::StripPicker picker = SettingsTab::stripPicker(settings_, screenHasNotch, trayShown());
    stripEnabled_.clear();
    for (const bool enabled : picker.enabled) {
        stripEnabled_.push_back(enabled);
    }
    QStringList notes;
    for (const std::string_view key : picker.notes) {
        notes.push_back(toQString(UIText::text(key)));
    }
    stripNote_ = notes.join(QLatin1Char('\n'));
    rebuildSky();
    Q_EMIT changed();
}

void SettingsTabModel::rebuildSky() {
    // Cleared first, so that the old status does not linger when the sky is switched off or no
    // source is left.
    sky_.reset();
    if (settings_.skyFollowsSun()) {
        // A solar instant is in seconds since 1970, with fractions.
        const auto seconds = std::chrono::duration<double>(now_().time_since_epoch()).count();
        sky_ = skyStatus(seconds);
    }
}

void SettingsTabModel::updateSkyTimer() {
    const bool wanted = shown_ && settings_.skyFollowsSun();
    // Acts only when the need for a timer changes. A running one is left alone, so frequent
    // display changes do not keep putting off its next tick.
    if (wanted == static_cast<bool>(skyTimer_)) {
        return;
    }
    if (!wanted) {
        skyTimer_->invalidate();
        skyTimer_.reset();
        return;
    }
    // Only the sky line depends on the time, so a tick rebuilds that and not the whole tab.
    skyTimer_ = queue_.startRepeatingTimer(skyInterval, skyInterval / 6, [this] {
        rebuildSky();
        Q_EMIT changed();
    });
}

SkyStatus SettingsTabModel::skyStatusAt(const SkyLocation::Source& source, SolarInstant now) {
    const auto events = SolarDay::events(now, source.place.latitude, source.place.longitude);
    return SkySettings::status(source, events, [](SolarInstant instant) {
        // Seconds become milliseconds, rounded to the nearest: 1.5 gives 1500. The time is shown
        // in the computer's time zone, not in that of the place.
        const QDateTime local =
            QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(instant * 1000))).toLocalTime();
        return QLocale::system().toString(local.time(), QLocale::ShortFormat).toStdString();
    });
}

QUrl SettingsTabModel::extraContent() const {
    return hasExtra() ? state_.settingsExtra->content : QUrl();
}

QStringList SettingsTabModel::profileTitles() const {
    QStringList titles;
    for (auto profile : SettingsTab::profiles) {
        titles.push_back(toQString(SettingsTab::profileTitle(profile)));
    }
    return titles;
}

int SettingsTabModel::profile() const {
    const auto& list = SettingsTab::profiles;
    // A profile missing from the list gives the list's size, one past the last title, so none is
    // highlighted.
    return static_cast<int>(std::find(list.begin(), list.end(), preferences_.autoChooseProfile) - list.begin());
}

QStringList SettingsTabModel::stripTitles() const {
    QStringList titles;
    for (auto choice : stripChoices) {
        titles.push_back(toQString(SettingsTab::stripTitle(choice)));
    }
    return titles;
}

QStringList SettingsTabModel::statusIcons() const {
    QStringList names;
    // The position in this list is the index chooseStatusIcon takes, and the tips below follow the
    // same order. statusIcon returns the enum's number, so number and position have to agree.
    for (auto icon : allCases<StatusIcon>()) {
        names.push_back(toQString(std::string(rawValue(icon))));
    }
    return names;
}

QStringList SettingsTabModel::statusIconTips() const {
    QStringList tips;
    for (auto icon : allCases<StatusIcon>()) {
        tips.push_back(toQString(UIText::text(UIText::Key::statusIcon(rawValue(icon)))));
    }
    return tips;
}

QStringList SettingsTabModel::scaleTitles() const {
    QStringList titles;
    for (double scale : DisplaySettings::panelScales) {
        titles.push_back(toQString(SettingsTab::textSizeTitle(scale)));
    }
    return titles;
}

int SettingsTabModel::scale() const {
    const auto& list = DisplaySettings::panelScales;
    // Exact comparison of doubles works for scales set by chooseScale, which come from this very
    // list. Any other value is shown as the first entry.
    const auto found = std::find(list.begin(), list.end(), settings_.panelScale());
    return found == list.end() ? 0 : static_cast<int>(found - list.begin());
}

QString SettingsTabModel::skyText() const {
    return sky_ ? toQString(sky_->text) : QString();
}

QString SettingsTabModel::skyButtonTitle() const {
    return sky_ ? toQString(SkySettings::buttonTitle(sky_->button)) : QString();
}

bool SettingsTabModel::skyButtonShown() const {
    return sky_ && (sky_->button != SkyButton::openSettings || desktop_.canOpenLocationSettings());
}

void SettingsTabModel::selectPage(int index) {
    const auto entry = entryAt(SettingsPage::entries(hasExtra()), index);
    if (!entry) {
        return;
    }
    // The click edits both values by reference, so it works on copies that are then handed to the
    // state. The first setter may already trigger a refresh while the extra flag is still the old
    // one; a change of that flag then triggers another.
    SettingsSection section = state_.settingsSection();
    bool extraSelected = state_.settingsExtraSelected();
    SectionBar::click(*entry, section, extraSelected);
    state_.setSettingsSection(section);
    state_.setSettingsExtraSelected(extraSelected);
}

void SettingsTabModel::chooseProfile(int index) {
    const auto profile = entryAt(SettingsTab::profiles, index);
    if (!profile) {
        return;
    }
    // The edit and the hook are handed over together. The highlighted profile follows once the new
    // preferences arrive through setPreferencesShown.
    SettingsTab::change(
        preferences_, [profile](Preferences& copy) { copy.autoChooseProfile = *profile; }, setPreferences);
}

void SettingsTabModel::setSwitch(const QString& field, bool on) {
    // Maps the names QML uses to members, so that one method serves all five switches. A new
    // switch needs an entry here; an unknown name is ignored.
    static const std::map<QString, bool Preferences::*> fields{
        {QStringLiteral("autoChoose"), &Preferences::autoChoose},
        {QStringLiteral("autoEquip"), &Preferences::autoEquip},
        {QStringLiteral("autoForge"), &Preferences::autoForge},
        {QStringLiteral("autoFightBoss"), &Preferences::autoFightBoss},
        {QStringLiteral("autoRebirth"), &Preferences::autoRebirth}};
    const auto found = fields.find(field);
    if (found == fields.end()) {
        return;
    }
    SettingsTab::change(
        preferences_, [member = found->second, on](Preferences& copy) { copy.*member = on; }, setPreferences);
}

void SettingsTabModel::chooseStrip(int index) {
    const auto choice = entryAt(stripChoices, index);
    // The flags date from the last refresh. An index past their end yields an invalid value, which
    // reads as false, so the choice is refused.
    if (choice && stripEnabled_.value(index).toBool()) {
        settings_.setStrip(*choice);
    }
}

void SettingsTabModel::chooseStatusIcon(int index) {
    if (const auto icon = entryAt(allCases<StatusIcon>(), index)) {
        settings_.setStatusIcon(*icon);
    }
}

void SettingsTabModel::setShowStatusIcon(bool on) {
    // Disabled while the strip is off: the icon is then the only way in.
    if (iconSwitchEnabled()) {
        settings_.setShowStatusIcon(on);
    }
}

void SettingsTabModel::chooseScale(int index) {
    if (const auto scale = entryAt(DisplaySettings::panelScales, index)) {
        settings_.setPanelScale(*scale);
    }
}

void SettingsTabModel::setHideInFullscreen(bool on) {
    settings_.setHideInFullscreen(on);
}

void SettingsTabModel::setSkyFollowsSun(bool on) {
    settings_.setSkyFollowsSun(on);
}

void SettingsTabModel::skyAction() {
    // Without a status there is no button to act for. Any button other than the one for the system
    // settings asks the panel state to update the location.
    if (!sky_) {
        return;
    }
    if (sky_->button == SkyButton::openSettings) {
        desktop_.openLocationSettings();
    } else {
        state_.updateSkyLocation();
    }
}

void SettingsTabModel::togglePause() {
    // The paused flag lives in the panel state alone; its change signal brings the footer up to
    // date through refresh.
    state_.setPaused(!state_.isPaused());
}

void SettingsTabModel::quit() {
    desktop_.quit();
}

}  // namespace kestrovan
