#pragma once

// The one Qt application of the panel's tests: headless (offscreen platform)
// with the software scene graph, made on first use on the main thread.

#include <QtGui/QGuiApplication>
#include <QtQuick/QQuickWindow>

namespace kestrovan::testing {

inline QGuiApplication& guiApplication() {
    static int argc = 1;
    static char name[] = "test_panel";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* application = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QT_QUICK_BACKEND", "software");
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        return new QGuiApplication(argc, argv);
    }();
    return *application;
}

}  // namespace kestrovan::testing
