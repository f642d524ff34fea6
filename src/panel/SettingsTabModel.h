#pragma once

// What the Settings tab shows and does: the section bar over the Game page
// (the automation preferences), the Display page (strip, status icon, text
// size, full screen and the sky block) or the edition's page, and the footer
// with the version, pause and quit.
//
// Preferences change only through `setPreferences`, once per real change;
// display options are assigned to the DisplaySettings, which store and
// report only real changes. The sky's status line is rebuilt on every change
// and, while the tab is shown with the sky on, once a minute. Main thread only.

#include "core/Preferences.h"
#include "panel/DesktopActions.h"
#include "panel/PanelState.h"
#include "placement/DisplaySettings.h"
#include "platform/MainQueue.h"
#include "sky/Solar.h"
#include "viewdata/SettingsPages.h"
#include "viewdata/SkySettings.h"

#include <QtQml/qqmlregistration.h>
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtCore/QVariantList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kestrovan {

struct Snapshot;

// The program's version and identifier as its information file gives them.
struct AppVersion {
    std::optional<std::string> shortVersion;
    std::optional<std::string> identifier;
};

class SettingsTabModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the program")
    // Section bar: the entries' titles and the highlighted one.
    Q_PROPERTY(QStringList pageTitles READ pageTitles NOTIFY changed)
    Q_PROPERTY(int currentPage READ currentPage NOTIFY changed)
    Q_PROPERTY(QUrl extraContent READ extraContent NOTIFY changed)
    // Game page.
    Q_PROPERTY(QStringList profileTitles READ profileTitles CONSTANT)
    Q_PROPERTY(int profile READ profile NOTIFY changed)
    Q_PROPERTY(bool autoChoose READ autoChoose NOTIFY changed)
    Q_PROPERTY(bool autoEquip READ autoEquip NOTIFY changed)
    Q_PROPERTY(bool autoForge READ autoForge NOTIFY changed)
    Q_PROPERTY(bool autoFightBoss READ autoFightBoss NOTIFY changed)
    Q_PROPERTY(bool autoRebirth READ autoRebirth NOTIFY changed)
    // Display page.
    Q_PROPERTY(QStringList stripTitles READ stripTitles CONSTANT)
    Q_PROPERTY(int strip READ strip NOTIFY changed)
    // Per strip segment, whether it may be chosen; and why some may not.
    Q_PROPERTY(QVariantList stripEnabled READ stripEnabled NOTIFY changed)
    Q_PROPERTY(QString stripNote READ stripNote NOTIFY changed)
    Q_PROPERTY(QStringList statusIcons READ statusIcons CONSTANT)
    Q_PROPERTY(QStringList statusIconTips READ statusIconTips CONSTANT)
    Q_PROPERTY(int statusIcon READ statusIcon NOTIFY changed)
    Q_PROPERTY(bool iconSwitchOn READ iconSwitchOn NOTIFY changed)
    Q_PROPERTY(bool iconSwitchEnabled READ iconSwitchEnabled NOTIFY changed)
    Q_PROPERTY(QStringList scaleTitles READ scaleTitles CONSTANT)
    Q_PROPERTY(int scale READ scale NOTIFY changed)
    Q_PROPERTY(bool hideInFullscreen READ hideInFullscreen NOTIFY changed)
    // Sky block: the status line (none: `skyText` empty and `skyHasStatus` false).
    Q_PROPERTY(bool skyOn READ skyOn NOTIFY changed)
    Q_PROPERTY(bool skyHasStatus READ skyHasStatus NOTIFY changed)
    Q_PROPERTY(QString skyText READ skyText NOTIFY changed)
    Q_PROPERTY(int skyButton READ skyButton NOTIFY changed)
    Q_PROPERTY(QString skyButtonTitle READ skyButtonTitle NOTIFY changed)
    Q_PROPERTY(bool skyButtonShown READ skyButtonShown NOTIFY changed)
    // Footer.
    Q_PROPERTY(QString versionLabel READ versionLabel NOTIFY changed)
    Q_PROPERTY(bool paused READ paused NOTIFY changed)

public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;
    static constexpr double skyInterval = 60;

    // All must outlive the model.
    SettingsTabModel(PanelState& state, DisplaySettings& settings, DesktopActions& desktop, MainQueue& queue,
                     Clock now = std::chrono::system_clock::now, QObject* parent = nullptr);
    ~SettingsTabModel() override;

    // GameController::setPreferences.
    std::function<void(const Preferences&)> setPreferences = [](const Preferences&) {};
    // The sky's status at an instant; by default from the panel state's sky
    // source, the solar day there and the locale's short time.
    std::function<std::optional<SkyStatus>(SolarInstant)> skyStatus;
    // The program's information file.
    std::function<AppVersion()> appVersion = [] { return AppVersion{}; };
    // Whether the status icon shows in a tray now; read whenever the tab is
    // rebuilt (on showing it and on every display change).
    std::function<bool()> trayShown = [] { return false; };
    // Whether the screen has a camera notch the strip can sit beside. The
    // X11 desktop reports none, so the strip is always the centred pill.
    bool screenHasNotch = false;

    void setSnapshot(const Snapshot& snapshot);
    void setPreferencesShown(const Preferences& preferences);
    // While shown with the sky on, the status line is rebuilt every minute.
    Q_INVOKABLE void setShown(bool shown);
    // Rebuilds every text from the current inputs.
    void refresh();

    // The sky status for `source` at `now` with times in the locale's short form.
    static SkyStatus skyStatusAt(const SkyLocation::Source& source, SolarInstant now);

    QStringList pageTitles() const { return pageTitles_; }
    int currentPage() const { return currentPage_; }
    QUrl extraContent() const;
    QStringList profileTitles() const;
    int profile() const;
    bool autoChoose() const { return preferences_.autoChoose; }
    bool autoEquip() const { return preferences_.autoEquip; }
    bool autoForge() const { return preferences_.autoForge; }
    bool autoFightBoss() const { return preferences_.autoFightBoss; }
    bool autoRebirth() const { return preferences_.autoRebirth; }
    QStringList stripTitles() const;
    int strip() const { return static_cast<int>(settings_.strip()); }
    QVariantList stripEnabled() const { return stripEnabled_; }
    QString stripNote() const { return stripNote_; }
    QStringList statusIcons() const;
    QStringList statusIconTips() const;
    int statusIcon() const { return static_cast<int>(settings_.statusIcon()); }
    bool iconSwitchOn() const { return SettingsTab::statusIconSwitch(settings_).on; }
    bool iconSwitchEnabled() const { return SettingsTab::statusIconSwitch(settings_).enabled; }
    QStringList scaleTitles() const;
    int scale() const;
    bool hideInFullscreen() const { return settings_.hideInFullscreen(); }
    bool skyOn() const { return settings_.skyFollowsSun(); }
    bool skyHasStatus() const { return sky_.has_value(); }
    QString skyText() const;
    int skyButton() const { return sky_ ? static_cast<int>(sky_->button) : 0; }
    QString skyButtonTitle() const;
    // The open-settings button shows only where the desktop has a settings
    // program; elsewhere the status line stands alone.
    bool skyButtonShown() const;
    QString versionLabel() const { return versionLabel_; }
    bool paused() const { return state_.isPaused(); }

    Q_INVOKABLE void selectPage(int index);
    Q_INVOKABLE void chooseProfile(int index);
    // "autoChoose", "autoEquip", "autoForge", "autoFightBoss" or "autoRebirth".
    Q_INVOKABLE void setSwitch(const QString& field, bool on);
    Q_INVOKABLE void chooseStrip(int index);
    Q_INVOKABLE void chooseStatusIcon(int index);
    Q_INVOKABLE void setShowStatusIcon(bool on);
    Q_INVOKABLE void chooseScale(int index);
    Q_INVOKABLE void setHideInFullscreen(bool on);
    Q_INVOKABLE void setSkyFollowsSun(bool on);
    Q_INVOKABLE void skyAction();
    Q_INVOKABLE void togglePause();
    Q_INVOKABLE void quit();

Q_SIGNALS:
    void changed();

private:
    void updateSkyTimer();
    void rebuildSky();
    bool hasExtra() const { return state_.settingsExtra.has_value(); }

    PanelState& state_;
    DisplaySettings& settings_;
    DesktopActions& desktop_;
    MainQueue& queue_;
    Clock now_;
    ObserverList::Token observer_{};
    Preferences preferences_;
    QStringList pageTitles_;
    int currentPage_ = 0;
    std::optional<SkyStatus> sky_;
    QString versionLabel_;
    QVariantList stripEnabled_;
    QString stripNote_;
    bool shown_ = false;
    std::shared_ptr<RepeatingTimer> skyTimer_;
};

}  // namespace kestrovan
