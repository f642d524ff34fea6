/*
 * Checks that the environment variable picks the resource folder when it names an existing
 * absolute path, and that the folder compiled into the test is used otherwise.
 */
#include "base/Resources.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace kestrovan {
namespace {

TEST(Resources, ChosenFolderWinsOnlyWhenAbsoluteAndPresent) {
    const std::filesystem::path source(KESTROVAN_RESOURCE_DIR);
    testing::TempEnvironmentVariable chosen("KESTROVAN_RESOURCES");
    EXPECT_EQ(resourceRoot(), source);
    chosen.set("/tmp");
    EXPECT_EQ(resourceRoot(), std::filesystem::path("/tmp"));
    for (const char* ignored : {"relative/folder", "/no/such/folder", ""}) {
        chosen.set(ignored);
        EXPECT_EQ(resourceRoot(), source) << ignored;
    }
}

}  // namespace
}  // namespace kestrovan
