#pragma once

// The floating window that shows one build's release notes: 460 wide, as tall
// as its content up to 380, past which the notes scroll between the title and
// the close button. At most one is on screen; Escape, Return and the button
// close it.

#include "direct/ReleaseNotes.h"

#include <QQuickView>

#include <memory>
#include <string>
#include <vector>

namespace kestrovan {

class WhatsNewWindow final : public QQuickView {
    Q_OBJECT
public:
    static constexpr int fixedWidth = 460;
    static constexpr int tallest = 380;

    // Closes the window on screen, if any, and shows a new one.
    static void show(const std::string& version, const std::vector<ReleaseNotes::Block>& notes);
    // The window on screen, or nullptr.
    static WhatsNewWindow* current();

    WhatsNewWindow(const std::string& version, const std::vector<ReleaseNotes::Block>& notes);
    ~WhatsNewWindow() override;

    bool scrolls() const { return scrolls_; }
    Q_INVOKABLE void dismiss();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    // A child, so that it outlives the view's items.
    QObject* style_ = nullptr;
    bool scrolls_ = false;
};

}  // namespace kestrovan
