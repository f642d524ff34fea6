#pragma once

// Keeps a window that bypasses the window manager over the managers' frames.
// Nothing else raises such a window: a manager that restarts (i3's restart, a
// new manager replacing the old) makes new frames above it. The watch hears
// the window's VisibilityNotify and every window mapped or restacked at the
// top level (the server does not always tell a window that a new frame covers
// it); while the window bypasses the manager and a frame lies over it, it
// goes back just over the frames, though never over other programs' menus
// and tooltips. A window the manager holds is kept above and on every
// workspace by the manager: when the manager dropped those states (one that
// took over as the window was mapped anew may), the window asks for them
// again, when it is covered and whenever its states change. Its owner hears
// whether it is still wholly covered.
// Listening on the root, the program also hears the messages that go to the
// window manager about its window (openbox tells of every map in one meant
// for KDE's manager, and the window's own requests for its states come back);
// they are kept from Qt, which would warn of each on the error output.

#include <QAbstractNativeEventFilter>

#include <cstdint>
#include <functional>
#include <string>

class QWindow;

namespace kestrovan {

class CoverWatch final : private QAbstractNativeEventFilter {
public:
    // `what` names the window in the notice said when it first goes back on top.
    CoverWatch(QWindow& window, std::string what);
    ~CoverWatch() override;
    CoverWatch(const CoverWatch&) = delete;
    CoverWatch& operator=(const CoverWatch&) = delete;

    // Asks the server for the window's visibility and the root's windows;
    // after each show (the native window may be new) and each change of the
    // window's flags (Qt sets its events anew).
    void watch();

    // Told after each visibility the server reports, once the window went
    // back on top where it could: whether it is wholly covered. Raised, the
    // window hears from the server again.
    std::function<void(bool fullyCovered)> coveredChanged;

private:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    bool bypasses() const;
    // Back over the frames that lie over it, if any; true when it moved.
    bool raise();
    // A managed window asks again for the states its manager dropped.
    void keepStates();
    // Looks at the window's states from the event loop.
    void checkStatesSoon();

    QWindow& window_;
    std::string what_;
    std::uint32_t root_ = 0;
    // A look at the stacking waits for the event loop: a restart maps many windows at once.
    bool pending_ = false;
    bool said_ = false;
    bool checkPending_ = false;
    // How often the window asks again for its states before it is shown anew:
    // a manager that will not keep them is not asked for ever.
    int asksLeft_ = 0;
    bool saidStates_ = false;
    std::uint32_t stateAtom_ = 0;
    std::uint32_t desktopAtom_ = 0;
    std::uint32_t wmStateAtom_ = 0;
    std::uint32_t changeStateAtom_ = 0;
};

}  // namespace kestrovan
