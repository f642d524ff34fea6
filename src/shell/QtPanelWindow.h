#pragma once

// The panel on X11: a Qt Quick window drawn by the software scene graph, with
// a transparent background (its content draws the rounded body) and a
// rounded shape. It can be shown without taking the keyboard (on hover) and
// takes it at the first click inside or when activated. The content is a QML
// component loaded when the panel opens or is about to, so a panel nobody
// opens costs no QML engine. It is kept while the panel closes and opens
// again, and given back with its engine and the platform window once the
// panel has been closed (or not opened) for `releaseDelay`, to be made again
// at the next open.

#include "app/ShellWindows.h"
#include "shell/CoverWatch.h"
#include "shell/WithdrawalWait.h"

#include <QQuickWindow>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;
class QQuickItem;

namespace kestrovan {

class QtPanelWindow final : public QQuickWindow, public PanelWindow {
    Q_OBJECT
public:
    // Makes the content's root item in the window's engine. Whatever else it
    // makes for the content should be a child of the engine: it goes with
    // the engine when the content is given back.
    using ContentFactory = std::function<QQuickItem*(QQmlEngine&)>;

    // How long the panel stays closed before it gives its content back.
    static constexpr std::chrono::milliseconds releaseDelay = std::chrono::minutes(2);

    explicit QtPanelWindow(QUrl content);
    explicit QtPanelWindow(ContentFactory content);
    ~QtPanelWindow() override;

    // Makes the content when it is not there, to be shown by an open that
    // follows or given back after the delay.
    void prepare() override;
    void open(const Rect& frame, bool activate) override;
    void activate() override;
    void close() override;
    void setHeight(double height) override;
    Rect frame() const override;
    // Also while an open waits for the window manager to let go of the
    // window it closed a moment ago.
    bool isOpen() const override;
    bool isKey() const override { return isActive(); }

    // The content's root item once loaded (none before the first open or
    // when the component failed).
    QQuickItem* content() const { return content_; }
    // Times the content was made.
    int contentsMade() const { return contentsMade_; }
    // Another delay before a closed panel gives its content back.
    void setReleaseDelay(std::chrono::milliseconds delay);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void loadContent();
    // Gives back the content, its engine and the platform window, and the
    // memory and code pages they took; the next open makes them again.
    void releaseContent();
    // Shows the closed window where it was placed; with `activate` it takes the keyboard.
    void showClosed(bool activate);
    // An open that waited for the window manager to withdraw the window shows it.
    void withdrawn();
    // For a while after each show: maps the window again when its map was lost.
    void checkMapped();
    // Lets the window take the keyboard and asks for it.
    void takeKeyboard();
    // The window's shape: the body's rounded rectangle at the window's size.
    void applyShape();
    // Asks for `target`, in whole points, and keeps it as the size and place wanted.
    void ask(const QRect& target);

    static constexpr int maxCorrections = 2;
    static constexpr std::chrono::milliseconds mapCheck{150};
    static constexpr int mapChecks = 10;

    // How large the panel was last asked to be, and where: where it asked,
    // or the place the window manager gave it once it is no longer put
    // back (after two tries since it was shown, or once its height changed
    // while open); and how often it was put back since it was shown.
    QRect wanted_;
    int corrections_ = 0;
    QUrl url_;
    ContentFactory factory_;
    std::unique_ptr<QQmlEngine> engine_;
    QQuickItem* content_ = nullptr;
    // In front of the content: has a resized window painted whole.
    QQuickItem* wholeRepaint_ = nullptr;
    bool loaded_ = false;
    int contentsMade_ = 0;
    // Runs while the panel is closed with its content made.
    QTimer releaseTimer_;
    // While the content is first made, the height it asks for; the frame
    // of that first open was worked out before it.
    bool loading_ = false;
    std::optional<int> heightWhileLoading_;
    // An open waiting for the window manager to withdraw the window closed
    // just before, and whether it asked for the keyboard.
    WithdrawalWait withdrawal_{*this, [this] { withdrawn(); }};
    bool keyWhenShown_ = false;
    // After each show, the checks that the server maps the window.
    QTimer mapTimer_;
    int mapChecksLeft_ = 0;
    // Where it bypasses the window manager (i3), it stays over the frames a
    // restarted manager makes.
    CoverWatch cover_{*this, "panel"};
};

}  // namespace kestrovan
