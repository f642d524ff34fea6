#pragma once

// The desktop's notifications about the user's presence, for
// ActivityObservers: sleep and wake and the session's lock from the login
// manager, sleeping and waking screens from DPMS. Everything is delivered on
// the main thread.

#include "desktop/DpmsScreenWatch.h"
#include "desktop/LoginManager.h"
#include "focus/ActivityNotifications.h"

#include <map>
#include <memory>

namespace kestrovan {

class DesktopActivityNotifications final : public ActivityNotificationCenter {
public:
    // Either source may be null; its notifications then never come.
    DesktopActivityNotifications(std::shared_ptr<LoginManager> loginManager, std::shared_ptr<DpmsScreenWatch> screens);
    DesktopActivityNotifications(const DesktopActivityNotifications&) = delete;
    DesktopActivityNotifications& operator=(const DesktopActivityNotifications&) = delete;
    ~DesktopActivityNotifications() override;

    Token addObserver(ActivityNotification notification, std::function<void()> observer) override;
    void removeObserver(Token token) override;
    // Pauses and resumes the screens' power-state poll.
    void setScreensWatched(bool watched) override;

private:
    void post(ActivityNotification notification);

    std::shared_ptr<LoginManager> loginManager_;
    std::shared_ptr<DpmsScreenWatch> screens_;
    LoginManager::ObserverID sleepObserver_ = 0;
    LoginManager::ObserverID lockObserver_ = 0;
    std::map<Token, std::pair<ActivityNotification, std::function<void()>>> observers_;
    Token lastToken_ = 0;
};

}  // namespace kestrovan
