#pragma once

// The panel on X11: a Qt Quick window drawn by the software scene graph, with
// a transparent background (its content draws the rounded body) and a
// rounded shape. It can be shown without taking the keyboard (on hover) and
// takes it at the first click inside or when activated. The content is a QML component loaded on
// the first open and kept from then on, so a panel nobody opens costs no
// QML engine.

#include "app/ShellWindows.h"

#include <QQuickWindow>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;
class QQuickItem;

namespace kestrovan {

class QtPanelWindow final : public QQuickWindow, public PanelWindow {
    Q_OBJECT
public:
    // Makes the content's root item in the window's engine.
    using ContentFactory = std::function<QQuickItem*(QQmlEngine&)>;

    explicit QtPanelWindow(QUrl content);
    explicit QtPanelWindow(ContentFactory content);
    ~QtPanelWindow() override;

    void open(const Rect& frame, bool activate) override;
    void activate() override;
    void close() override;
    void setHeight(double height) override;
    Rect frame() const override;
    bool isOpen() const override { return isVisible(); }
    bool isKey() const override { return isActive(); }

    // The content's root item once loaded (none before the first open or
    // when the component failed).
    QQuickItem* content() const { return content_; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void loadContent();
    // Lets the window take the keyboard and asks for it.
    void takeKeyboard();
    // The window's shape: the body's rounded rectangle at the window's size.
    void applyShape();

    static constexpr int maxCorrections = 2;

    // Where the panel was last asked to be, and how often it was put back there since it was shown.
    QPoint wantedPosition_;
    int corrections_ = 0;
    QUrl url_;
    ContentFactory factory_;
    std::unique_ptr<QQmlEngine> engine_;
    QQuickItem* content_ = nullptr;
    bool loaded_ = false;
    // While the content is first made, the height it asks for; the frame
    // of that first open was worked out before it.
    bool loading_ = false;
    std::optional<int> heightWhileLoading_;
};

}  // namespace kestrovan
