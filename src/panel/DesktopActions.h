#pragma once

// What the Settings and Spirits tabs ask of the desktop: end the program the
// normal way, open a web page in the user's browser, and open the desktop's
// location privacy settings where a known program offers them.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>
#include <string>

namespace kestrovan {

class DesktopActions {
public:
    virtual ~DesktopActions() = default;
    // Starts the program's normal shutdown.
    virtual void quit() = 0;
    // Hands an https address to the user's browser; anything else is refused.
    virtual void openWebPage(const std::string& address) = 0;
    // Whether openLocationSettings has a program to run.
    virtual bool canOpenLocationSettings() const = 0;
    virtual void openLocationSettings() = 0;
};

// The settings program and its fixed arguments: GNOME's control centre on its
// location page when the command is installed; none otherwise.
struct LocationSettingsCommand {
    QString program;
    QStringList arguments;
};
std::optional<LocationSettingsCommand> locationSettingsCommand();

// Quits the Qt application's event loop, opens pages with QDesktopServices
// and runs the settings program detached, without a shell.
class QtDesktopActions final : public DesktopActions {
public:
    QtDesktopActions();
    void quit() override;
    void openWebPage(const std::string& address) override;
    bool canOpenLocationSettings() const override { return command_.has_value(); }
    void openLocationSettings() override;

private:
    std::optional<LocationSettingsCommand> command_;
};

}  // namespace kestrovan
