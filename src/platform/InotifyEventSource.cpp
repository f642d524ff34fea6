#include "platform/InotifyEventSource.h"

#include "core/FileDescriptor.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace kestrovan {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t watchMask = IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_CREATE | IN_DELETE |
                                    IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

class InotifyEventStream final : public FolderEventStream {
public:
    InotifyEventStream(const std::vector<fs::path>& folders, double latency, std::function<void()> onChange)
        : onChange_(std::move(onChange)) {
        const double bounded = latency > 0 ? (latency < 3600 ? latency : 3600) : 0;
        latency_ = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(bounded));
        inotify_.reset(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
        if (inotify_.get() < 0) {
            return;
        }
        bool accepted = !folders.empty();
        for (const auto& folder : folders) {
            if (!addTree(folder, true)) {
                accepted = false;
                break;
            }
        }
        if (accepted) {
            wake_.reset(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
            accepted = wake_.get() >= 0;
        }
        if (!accepted) {
            closeAll();
            return;
        }
        thread_ = std::thread([this] { loop(); });
    }

    ~InotifyEventStream() override { stop(); }

    void stop() override {
        std::lock_guard lock(stopMutex_);
        if (!thread_.joinable()) {
            return;
        }
        if (thread_.get_id() == std::this_thread::get_id()) {
            std::fputs("InotifyEventStream::stop called from its own onChange\n", stderr);
            std::abort();
        }
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(wake_.get(), &one, sizeof one);
        thread_.join();
        closeAll();
    }

private:
    // Watches `folder` and the folders below it. Only a refusal to watch the
    // folder itself (or the watch limit, while `strict`) counts as failure.
    bool addTree(const fs::path& folder, bool strict) {
        if (!addWatch(folder)) {
            return false;
        }
        std::error_code error;
        fs::recursive_directory_iterator walk(folder, fs::directory_options::skip_permission_denied, error);
        for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
            std::error_code typeError;
            if (walk->is_directory(typeError) && !walk->is_symlink(typeError)) {
                if (!addWatch(walk->path()) && strict && errno == ENOSPC) {
                    return false;
                }
            }
        }
        return true;
    }

    bool addWatch(const fs::path& folder) {
        const int watch = ::inotify_add_watch(inotify_.get(), folder.c_str(), watchMask);
        if (watch < 0) {
            return false;
        }
        folders_[watch] = folder;
        return true;
    }

    void loop() {
        std::optional<Clock::time_point> batchDue;
        alignas(inotify_event) std::array<char, 16384> buffer{};
        for (;;) {
            int timeout = -1;
            if (batchDue) {
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(*batchDue - Clock::now()).count();
                timeout = left > 0 ? static_cast<int>(left) : 0;
            }
            std::array<pollfd, 2> polled{pollfd{wake_.get(), POLLIN, 0}, pollfd{inotify_.get(), POLLIN, 0}};
            const int ready = ::poll(polled.data(), polled.size(), timeout);
            if (ready < 0 && errno != EINTR) {
                return;
            }
            if (polled[0].revents != 0) {
                return;
            }
            if (polled[1].revents & POLLIN) {
                if (drain(buffer) && !batchDue) {
                    batchDue = Clock::now() + latency_;
                }
            }
            if (batchDue && Clock::now() >= *batchDue) {
                batchDue.reset();
                onChange_();
            }
        }
    }

    // Reads every waiting event; true when at least one was read.
    bool drain(std::array<char, 16384>& buffer) {
        bool any = false;
        for (;;) {
            const ssize_t length = ::read(inotify_.get(), buffer.data(), buffer.size());
            if (length <= 0) {
                return any;
            }
            any = true;
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                if (event->mask & IN_IGNORED) {
                    folders_.erase(event->wd);
                    continue;
                }
                if ((event->mask & IN_ISDIR) && (event->mask & (IN_CREATE | IN_MOVED_TO)) && event->len > 0) {
                    const auto parent = folders_.find(event->wd);
                    if (parent != folders_.end()) {
                        addTree(parent->second / event->name, false);
                    }
                }
            }
        }
    }

    void closeAll() {
        inotify_.reset();
        wake_.reset();
        folders_.clear();
    }

    std::function<void()> onChange_;
    Clock::duration latency_{};
    FileDescriptor inotify_;
    FileDescriptor wake_;
    std::unordered_map<int, fs::path> folders_;
    std::mutex stopMutex_;
    std::thread thread_;
};

}  // namespace

std::unique_ptr<FolderEventStream> InotifyEventSource::startStream(const std::vector<fs::path>& folders,
                                                                   std::function<void()> onChange) {
    return std::make_unique<InotifyEventStream>(folders, latency_, std::move(onChange));
}

}  // namespace kestrovan
