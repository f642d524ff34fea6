/*
 * Checks both ways out of a LogChannel: a sink given at construction receives each record, and
 * without one a line goes to standard error.
 */
#include "base/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrovan {
namespace {

TEST(LogChannel, WritesToItsSinkOrElseOneLineToStandardError) {
    std::vector<std::string> seen;
    const LogChannel captured("Kestrovan", "art", [&](const LogRecord& record) {
        // The fields are copied into a string of the test's own, so nothing of the record is
        // needed after the call.
        seen.push_back(std::string(record.subsystem) + "/" + std::string(record.category) + " " +
                       (record.level == LogLevel::error ? "error " : "info ") + std::string(record.message));
    });
    captured.error("first");
    captured.log(LogLevel::info, "second");
    EXPECT_EQ(seen, (std::vector<std::string>{"Kestrovan/art error first", "Kestrovan/art info second"}));

    ::testing::internal::CaptureStderr();
    const LogChannel plain("Kestrovan", "art");
    plain.error("art hero.idle: file missing, drawing a silhouette");
    plain.log(LogLevel::info, "ready");
    // The word "error" marks only the error line; an info line goes straight from the category to
    // the colon.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Kestrovan[art] error: art hero.idle: file missing, drawing a silhouette\nKestrovan[art]: ready\n");
}

}  // namespace
}  // namespace kestrovan
