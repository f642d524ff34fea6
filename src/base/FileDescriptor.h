#pragma once

// Owns an open file descriptor and closes it when it goes; -1 holds none.
// Move-only: exactly one owner closes a descriptor.

#include <unistd.h>

#include <utility>

namespace kestrovan {

class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            reset(other.release());
        }
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { reset(); }

    int get() const { return fd_; }

    // Hands the descriptor over without closing it.
    int release() { return std::exchange(fd_, -1); }

    // Closes the descriptor held, if any, and holds `fd` instead.
    void reset(int fd = -1) {
        const int old = std::exchange(fd_, fd);
        if (old >= 0) {
            ::close(old);
        }
    }

private:
    int fd_ = -1;
};

}  // namespace kestrovan
