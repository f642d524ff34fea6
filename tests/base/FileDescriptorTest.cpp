/*
 * Checks who closes a descriptor when FileDescriptor objects are moved, reset, released or
 * destroyed. The tests keep the raw number beside the owner and ask the kernel whether it is still
 * open.
 */
#include "base/FileDescriptor.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <cerrno>

#include <utility>

namespace kestrovan {
namespace {

bool isOpen(int fd) {
    // F_GETFD changes nothing and fails with EBADF once the number is closed.
    return ::fcntl(fd, F_GETFD) != -1;
}

int openNull() {
    return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

// Ownership moves along: owners that gave it away close nothing, and the
// last owner closes the descriptor when it ends.
TEST(FileDescriptorTest, OnlyTheLastOwnerCloses) {
    const int raw = openNull();
    ASSERT_GE(raw, 0);
    {
        FileDescriptor last;
        {
            FileDescriptor first(raw);
            FileDescriptor second(std::move(first));
            last = std::move(second);
        }
        EXPECT_TRUE(isOpen(raw));
        EXPECT_EQ(last.get(), raw);
    }
    EXPECT_FALSE(isOpen(raw));
    // errno is still the value fcntl set inside isOpen, so no other system call may come in
    // between.
    EXPECT_EQ(errno, EBADF);
}

TEST(FileDescriptorTest, ReplacingClosesTheOldOneAndReleasingClosesNothing) {
    const int old = openNull();
    const int fresh = openNull();
    ASSERT_GE(old, 0);
    ASSERT_GE(fresh, 0);
    int released = -1;
    {
        FileDescriptor held(old);
        held.reset(fresh);
        EXPECT_FALSE(isOpen(old));
        EXPECT_EQ(held.get(), fresh);
        released = held.release();
        // After the release the owner holds -1 and its end closes nothing, which leaves closing to
        // the test.
        EXPECT_EQ(held.get(), -1);
    }
    EXPECT_EQ(released, fresh);
    EXPECT_TRUE(isOpen(fresh));
    ::close(fresh);
}

}  // namespace
}  // namespace kestrovan
