#include <gtest/gtest.h>

#include "desktop/ScreenSpace.h"

namespace kestrovan {
namespace {

TEST(ScreenSpace, TopOfThePrimaryScreenIsItsHeight) {
    const QRect primary(0, 0, 1920, 1080);
    // The pill 6 points under the top edge: 220 x 35 at Qt (850, 6).
    const Rect pill = fromQt(QRectF(850, 6, 220, 35), primary);
    EXPECT_EQ(pill, (Rect{850, 1039, 220, 35}));
    EXPECT_EQ(toQt(pill, primary), QRectF(850, 6, 220, 35));
}

TEST(ScreenSpace, OtherScreensAreMeasuredFromThePrimaryOne) {
    // The primary screen sits right of a taller one whose top is 200 px higher.
    const QRect primary(2560, 200, 1920, 1080);
    const struct {
        QRectF qt;
        Rect points;
    } cases[] = {
        {QRectF(2560, 200, 1920, 1080), Rect{0, 0, 1920, 1080}},
        {QRectF(0, 0, 2560, 1440), Rect{-2560, -160, 2560, 1440}},
        {QRectF(2600.5, 210.25, 10, 4), Rect{40.5, 1065.75, 10, 4}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fromQt(c.qt, primary), c.points);
        EXPECT_EQ(toQt(c.points, primary), c.qt);
    }
}

}  // namespace
}  // namespace kestrovan
