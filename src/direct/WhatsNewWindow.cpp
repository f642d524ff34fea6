/*
 * Shows release notes in a frameless QML window whose height is measured from the loaded content.
 * The constructor sets the QML context, loads the view, lays it out and picks a fitted or
 * scrolling height. A single shared pointer tracks the window on screen: show replaces it, and
 * dismiss or a close event clears it.
 */
#include "direct/WhatsNewWindow.h"

#include "direct/DirectText.h"
#include "direct/EditionViews.h"
#include "panel/PanelStyle.h"
#include "text/TextArgument.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlContext>
#include <QQuickItem>
#include <QScreen>

#include <cmath>

namespace kestrovan {

namespace {

// A QPointer turns null by itself when its window is destroyed, so current() cannot give a deleted
// one.
QPointer<WhatsNewWindow>& currentWindow() {
    static QPointer<WhatsNewWindow> window;
    return window;
}

QString windowTitleText(const std::string& version) {
    const std::string format = DirectText::text(DirectText::Key::whatsNewTitle);
    std::vector<TextArgument> arguments;
    arguments.push_back(TextArgument::text(version));
    return QString::fromStdString(formatText(format, arguments, Locale::current()).value_or(format));
}

// Lays out the positioners below `item` now, innermost first: they size
// themselves only when polished, and the window's height is read from them.
void settle(QQuickItem* item) {
    if (item == nullptr) {
        return;
    }
    for (QQuickItem* child : item->childItems()) {
        settle(child);
    }
    item->ensurePolished();
}

}  // namespace

WhatsNewWindow::WhatsNewWindow(const std::string& version, const std::vector<ReleaseNotes::Block>& notes)
    : style_(new PanelStyle(this)) {
    setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // Under a scale factor Qt would hint an unset base size as a negative
    // one, which fluxbox answers with a window 65534 pixels square.
    setBaseSize(QSize(0, 0));
    setColor(Qt::transparent);
    setResizeMode(QQuickView::SizeViewToRootObject);
    // The context and initial properties must be set before setSource, which creates the root
    // object and evaluates its bindings.
    QQmlContext* context = rootContext();
    context->setContextProperty(QStringLiteral("panelStyle"), style_);
    context->setContextProperty(QStringLiteral("titleText"), windowTitleText(version));
    context->setContextProperty(QStringLiteral("closeText"),
                                QString::fromStdString(DirectText::text(DirectText::Key::whatsNewClose)));
    context->setContextProperty(QStringLiteral("notes"), notesModel(notes));
    context->setContextProperty(QStringLiteral("window"), this);
    setInitialProperties({{QStringLiteral("scrolls"), false}});
    setSource(
        QUrl::fromLocalFile(QString::fromStdString((DirectText::bundle() / "qml" / "WhatsNewView.qml").string())));
    QQuickItem* root = rootObject();
    settle(root);
    // The implicit height is meaningful only after settle. Without a root object the window falls
    // back to the full 380.
    const qreal fitted = root != nullptr ? root->implicitHeight() : tallest;
    if (fitted > tallest && root != nullptr) {
        // Content 512.4 high scrolls in a window of 380; content 301.2 high gets 302, rounded up
        // so that the last fraction is not cut off. The second settle lays the items out again for
        // the scrolling form.
        scrolls_ = true;
        root->setProperty("scrolls", true);
        root->setHeight(tallest);
        settle(root);
    } else if (root != nullptr) {
        root->setHeight(std::ceil(fitted));
    }
    resize(fixedWidth, scrolls_ ? tallest : static_cast<int>(std::ceil(fitted)));
}

WhatsNewWindow::~WhatsNewWindow() = default;

WhatsNewWindow* WhatsNewWindow::current() {
    return currentWindow().data();
}

void WhatsNewWindow::show(const std::string& version, const std::vector<ReleaseNotes::Block>& notes) {
    if (WhatsNewWindow* old = current()) {
        old->dismiss();
    }
    auto* window = new WhatsNewWindow(version, notes);
    currentWindow() = window;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Centred across the work area, 8 below its top: for an area 1920 wide starting at 0, the
        // centre is 959 and the left edge 729.
        window->setPosition(area.center().x() - fixedWidth / 2, area.top() + 8);
    }
    // The static show hides the inherited one, so the base class has to be named.
    window->QQuickView::show();
    window->raise();
    window->requestActivate();
}

void WhatsNewWindow::dismiss() {
    // Only the current window clears the pointer, so dismissing an older one leaves its successor
    // registered.
    if (currentWindow() == this) {
        currentWindow() = nullptr;
    }
    if (isVisible()) {
        close();
    }
    // Deletion waits for the event loop, because dismiss can run inside this window's own key
    // handler or a call from its QML.
    deleteLater();
}

void WhatsNewWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        dismiss();
        return;
    }
    QQuickView::keyPressEvent(event);
}

// A close that does not come through dismiss, such as one from the window manager, must clear the
// pointer too.
bool WhatsNewWindow::event(QEvent* event) {
    if (event->type() == QEvent::Close && currentWindow() == this) {
        currentWindow() = nullptr;
    }
    return QQuickView::event(event);
}

}  // namespace kestrovan
