#include "platform/FreeMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace kestrovan {
namespace {

// Kilobytes of this process's resident pages that map files: the program's
// and its libraries' code and constants among them.
long residentFileKilobytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("RssFile:")) {
            return std::stol(line.substr(8));
        }
    }
    return -1;
}

struct Shape {
    virtual ~Shape() = default;
    virtual int corners() const = 0;
};
struct Square final : Shape {
    int corners() const override { return 4; }
};
struct Triangle final : Shape {
    int corners() const override { return 3; }
};

// Pointers the loader relocated, in the pages that are made read-only after it.
const char* const names[] = {"ruins", "forest", "beach"};
int twice(int value) {
    return 2 * value;
}
int (*const doubling)(int) = twice;

// The code pages let go leave the resident size, and come back as they were
// when used: the code runs, the constants read the same, and what the loader
// relocated (pointers to strings, functions and virtual tables) still points
// where it did.
TEST(FreeMemoryTest, CodePagesLetGoLeaveTheResidentSizeAndComeBackWhenUsed) {
    const long before = residentFileKilobytes();
    ASSERT_GT(before, 0);
    returnCodePages();
    EXPECT_LT(residentFileKilobytes(), before);

    EXPECT_EQ(std::string(names[0]) + names[1] + names[2], "ruinsforestbeach");
    EXPECT_EQ(doubling(21), 42);
    Square square;
    Triangle triangle;
    const std::vector<const Shape*> shapes{&square, &triangle};
    int corners = 0;
    for (const Shape* shape : shapes) {
        corners += shape->corners();
    }
    EXPECT_EQ(corners, 7);
    std::vector<std::string> words{"stage", "boss", "rune"};
    std::sort(words.begin(), words.end());
    EXPECT_EQ(words, (std::vector<std::string>{"boss", "rune", "stage"}));
    // Twice is as good as once.
    returnCodePages();
    returnFreeMemory();
    EXPECT_EQ(doubling(names[2][0]), 2 * 'b');
}

}  // namespace
}  // namespace kestrovan
