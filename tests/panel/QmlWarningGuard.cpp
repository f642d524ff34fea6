// Fails the running test on any warning or error the views print: a binding
// that reads a property of nothing, a type error in a handler, a component
// that does not load. The handler is in place from the start to the end of
// every test of this program.

#include <gtest/gtest.h>

#include <QtCore/QString>
#include <QtCore/QtGlobal>

namespace {

QtMessageHandler previousHandler = nullptr;

bool fromViews(const QMessageLogContext& context, const QString& message) {
    const QString category = QString::fromLatin1(context.category != nullptr ? context.category : "");
    return category == QLatin1String("qml") || category == QLatin1String("js") ||
           category.startsWith(QLatin1String("qt.qml")) || category.startsWith(QLatin1String("qt.quick")) ||
           message.contains(QLatin1String(".qml:")) || message.contains(QLatin1String("QML "));
}

void failOnViewMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtDebugMsg && type != QtInfoMsg && fromViews(context, message)) {
        ADD_FAILURE() << "the views printed: " << message.toStdString();
    }
    if (previousHandler != nullptr) {
        previousHandler(type, context, message);
    }
}

class QmlWarningGuard : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        previousHandler = qInstallMessageHandler(failOnViewMessage);
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        qInstallMessageHandler(previousHandler);
        previousHandler = nullptr;
    }
};

const bool installed = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new QmlWarningGuard);
    return true;
}();

}  // namespace
