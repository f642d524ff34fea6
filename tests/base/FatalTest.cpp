/*
 * Runs fatal in a child process, because it aborts, and matches the child's whole error output.
 */
#include "base/Fatal.h"

#include <gtest/gtest.h>

namespace kestrovan {
namespace {

TEST(Fatal, LogsTheMessageAsAnErrorLineThenAborts) {
    EXPECT_DEATH(fatal("the ramp has 7 colours"), "^Kestrovan\\[fatal\\] error: the ramp has 7 colours\n$");
}

}  // namespace
}  // namespace kestrovan
