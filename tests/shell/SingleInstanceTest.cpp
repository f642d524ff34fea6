#include "XDesktop.h"
#include "shell/LocalSingleInstance.h"

#include <gtest/gtest.h>

#include <QLocalSocket>

#include <unistd.h>

namespace kestrovan {
namespace {

// The first launch listens; a later one of the same id hands over and asks it
// to open the panel; stray bytes on the socket open nothing.
TEST(SingleInstanceTest, laterLaunchHandsOverAndOpensThePanel) {
    KESTROVAN_NEEDS_DISPLAY();
    const std::string id = "kestrovan-test-" + std::to_string(::getpid());
    LocalSingleInstance first(id);
    int opened = 0;
    first.openPanel = [&] { ++opened; };
    EXPECT_EQ(first.name(), QString::fromStdString(id) + "-" + QString::number(::getuid()));
    ASSERT_EQ(first.start(), SingleInstance::Outcome::first);

    QLocalSocket stray;
    stray.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    stray.connectToServer(first.name());
    ASSERT_TRUE(stray.waitForConnected(testing::hangGuardMilliseconds));
    stray.write("open-panel-please\n");
    stray.flush();

    LocalSingleInstance second(id);
    EXPECT_EQ(second.start(), SingleInstance::Outcome::handedOver);
    EXPECT_TRUE(testing::waitFor([&] { return opened == 1; }));
    testing::settle(100);
    EXPECT_EQ(opened, 1);

    LocalSingleInstance other(id + "-other");
    EXPECT_EQ(other.start(), SingleInstance::Outcome::first);
}

}  // namespace
}  // namespace kestrovan
