#pragma once

// The eight display preferences, each kept in the user defaults under a
// "display." key: where the strip sits and whether it shows, the status
// icon, full-screen behaviour, the sky mode, the panel's scale, and whether
// the notch notice was shown. Values are read once, at construction; a
// missing or unusable stored value reads as its fallback and is left as it
// is in the store. Each real change is stored, told to the observers and
// reported once through `onChange`. Main thread only.

#include "placement/StatusIcon.h"
#include "placement/StripSide.h"
#include "platform/ObserverList.h"
#include "platform/UserDefaults.h"

#include <array>
#include <functional>
#include <memory>

namespace kestrovan {

class DisplaySettings {
public:
    enum class Change {
        side,
        hideInFullscreen,
        notchNoteShown,
        showStatusIcon,
        statusIcon,
        panelScale,
        showStrip,
        skyFollowsSun
    };

    // The only panel scales read from the store, and the ones the settings offer.
    static constexpr std::array<double, 3> panelScales{1.0, 1.25, 1.5};

    explicit DisplaySettings(std::shared_ptr<UserDefaults> defaults);
    DisplaySettings(const DisplaySettings&) = delete;
    DisplaySettings& operator=(const DisplaySettings&) = delete;

    StripSide side() const { return side_; }
    bool hideInFullscreen() const { return hideInFullscreen_; }
    bool notchNoteShown() const { return notchNoteShown_; }
    bool showStatusIcon() const { return showStatusIcon_; }
    StatusIcon statusIcon() const { return statusIcon_; }
    bool showStrip() const { return showStrip_; }
    bool skyFollowsSun() const { return skyFollowsSun_; }
    double panelScale() const { return panelScale_; }

    void setSide(StripSide value);
    void setHideInFullscreen(bool value);
    void setNotchNoteShown(bool value);
    void setShowStatusIcon(bool value);
    void setStatusIcon(StatusIcon value);
    // Turning the strip off also shows the status icon, so the game keeps a handle.
    void setShowStrip(bool value);
    void setSkyFollowsSun(bool value);
    // Any finite scale is taken; a scale that is not finite is ignored.
    void setPanelScale(double value);

    // The strip picker: the side while the strip shows, else off.
    StripChoice strip() const { return showStrip_ ? stripChoice(side_) : StripChoice::off; }
    // Off hides the strip and keeps the side for when it comes back; a side
    // sets the side and shows the strip.
    void setStrip(StripChoice choice);

    // The status icon shows whenever the strip does not.
    bool iconAlwaysShown() const { return showStatusIcon_ || !showStrip_; }

    // Told after each real change, once the value is stored.
    std::function<void(Change)> onChange = [](Change) {};

    // Observers, told of each real change before `onChange`.
    ObserverList::Token observe(std::function<void()> observer) { return observers_.add(std::move(observer)); }
    void removeObserver(ObserverList::Token token) { observers_.remove(token); }

private:
    template <class T, class Write>
    void assign(T& field, T value, Change change, Write write);

    std::shared_ptr<UserDefaults> defaults_;
    StripSide side_;
    bool hideInFullscreen_;
    bool notchNoteShown_;
    bool showStatusIcon_;
    StatusIcon statusIcon_;
    bool showStrip_;
    bool skyFollowsSun_;
    double panelScale_;
    ObserverList observers_;
};

}  // namespace kestrovan
