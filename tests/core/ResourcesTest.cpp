/*
 * Checks that KESTROVAN_RESOURCES replaces the built-in resource folder just when it names an
 * existing absolute path.
 */
#include "core/Resources.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace kestrovan {
namespace {

TEST(Resources, ChosenFolderWinsOnlyWhenAbsoluteAndPresent) {
    const std::filesystem::path source(KESTROVAN_RESOURCE_DIR);
    ::unsetenv("KESTROVAN_RESOURCES");
    EXPECT_EQ(resourceRoot(), source);
    ::setenv("KESTROVAN_RESOURCES", "/tmp", 1);
    EXPECT_EQ(resourceRoot(), std::filesystem::path("/tmp"));
    // Unusable values fall back quietly to the built-in folder; the variable is read again on each
    // call.
    for (const char* ignored : {"relative/folder", "/no/such/folder", ""}) {
        ::setenv("KESTROVAN_RESOURCES", ignored, 1);
        EXPECT_EQ(resourceRoot(), source) << ignored;
    }
    ::unsetenv("KESTROVAN_RESOURCES");
}

}  // namespace
}  // namespace kestrovan
