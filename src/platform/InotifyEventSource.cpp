#include "platform/InotifyEventSource.h"

#include "base/Fatal.h"
#include "base/FileDescriptor.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <mutex>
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

// Everything that changes a watched tree.
constexpr std::uint32_t treeMask = IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                                   IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// The parent of a missing folder, where only the folder's return matters.
// Added to the tree mask when the parent is a watched folder itself.
constexpr std::uint32_t parentMask = IN_CREATE | IN_MOVED_TO | IN_ONLYDIR | IN_MASK_ADD;

// No batch is gathering.
constexpr Clock::time_point noBatch = Clock::time_point::max();

using EventBuffer = std::array<char, 16384>;

// The folder as the parent's events name it: no "." or ".." parts and no
// trailing separator.
fs::path normalFolder(const fs::path& folder) {
    fs::path normal = folder.lexically_normal();
    if (!normal.has_filename() && normal.has_relative_path()) {
        normal = normal.parent_path();
    }
    return normal;
}

class InotifyEventStream final : public FolderEventStream {
public:
    InotifyEventStream(const std::vector<fs::path>& folders, double latency, InotifyEventSource::AddWatch addWatch,
                       std::function<void()> onChange)
        : onChange_(std::move(onChange)), addWatch_(std::move(addWatch)) {
        const double bounded = latency > 0 ? (latency < 3600 ? latency : 3600) : 0;
        latency_ = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(bounded));
        for (const auto& folder : folders) {
            roots_.push_back(normalFolder(folder));
        }
        inotify_.reset(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
        bool accepted = inotify_.get() >= 0 && !roots_.empty() && watchRoots(true);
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
            fatal("InotifyEventStream::stop called from its own onChange");
        }
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(wake_.get(), &one, sizeof one);
        thread_.join();
        closeAll();
    }

private:
    struct Watched {
        fs::path path;
        bool tree = false;  // a folder of the tree; otherwise only a missing root's parent
        bool root = false;  // one of the stream's own folders
    };

    // Watches every root that exists with everything below it, and the parent
    // of every root that does not, replacing the earlier watches; watches no
    // longer needed are removed. With `strict` (when the stream starts), a root
    // that can neither be watched nor waited for, or the watch limit, fails.
    bool watchRoots(bool strict) {
        std::unordered_map<int, Watched> earlier;
        earlier.swap(watches_);
        waiting_.clear();
        // Parents watched for a root that turned up before it had to be
        // waited for after all.
        std::vector<int> unneeded;
        for (const auto& root : roots_) {
            const int error = addTree(root, true, strict);
            if (error == 0) {
                continue;
            }
            if (strict && error == ENOSPC) {
                return false;
            }
            const fs::path parent = root.parent_path();
            const int watch = addWatch_(inotify_.get(), parent, parentMask);
            if (watch < 0) {
                if (strict) {
                    return false;
                }
                continue;
            }
            // The root may have been made again after the failed watch and
            // before its parent was watched: no event will ever tell of that,
            // so look once more now that any later return would be seen.
            const int again = addTree(root, true, strict);
            if (again == 0) {
                unneeded.push_back(watch);
                continue;
            }
            if (strict && again == ENOSPC) {
                return false;
            }
            watches_.try_emplace(watch, Watched{parent});
            waiting_.push_back(root);
        }
        // A parent may still be needed as a folder of the tree or for another
        // root: only descriptors that no longer stand for anything go.
        for (const auto& [watch, watched] : earlier) {
            unneeded.push_back(watch);
        }
        for (const int watch : unneeded) {
            if (!watches_.contains(watch)) {
                ::inotify_rm_watch(inotify_.get(), watch);
            }
        }
        return true;
    }

    // Watches `folder`, then walks it and watches the folders below, so that
    // nothing created in them before their watch went unseen. Returns 0, or
    // the error of watching `folder` itself; with `strict`, also the watch
    // limit reached below it.
    int addTree(const fs::path& folder, bool root, bool strict) {
        if (const int error = addWatch(folder, root); error != 0) {
            return error;
        }
        std::error_code error;
        fs::recursive_directory_iterator walk(folder, fs::directory_options::skip_permission_denied, error);
        for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
            std::error_code typeError;
            if (walk->is_directory(typeError) && !walk->is_symlink(typeError)) {
                if (addWatch(walk->path(), false) == ENOSPC && strict) {
                    return ENOSPC;
                }
            }
        }
        return 0;
    }

    int addWatch(const fs::path& folder, bool root) {
        const int watch = addWatch_(inotify_.get(), folder, treeMask);
        if (watch < 0) {
            return errno;
        }
        // The same folder may be reached twice (a root inside another root).
        Watched& watched = watches_[watch];
        watched.path = folder;
        watched.tree = true;
        watched.root = watched.root || root;
        return 0;
    }

    bool isWaitedFor(const fs::path& folder) const {
        return std::find(waiting_.begin(), waiting_.end(), folder) != waiting_.end();
    }

    void loop() {
        Clock::time_point batchDue = noBatch;
        for (;;) {
            int timeout = -1;
            if (batchDue != noBatch) {
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(batchDue - Clock::now()).count();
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
            if ((polled[1].revents & POLLIN) && drain() && batchDue == noBatch) {
                batchDue = Clock::now() + latency_;
            }
            if (batchDue != noBatch && Clock::now() >= batchDue) {
                batchDue = noBatch;
                onChange_();
            }
        }
    }

    // Reads every waiting event and keeps the watches up to date; true when
    // something below the folders changed (or may have, after an overflow).
    bool drain() {
        bool changed = false;
        bool rewatch = false;
        for (;;) {
            const ssize_t length = ::read(inotify_.get(), buffer_.data(), buffer_.size());
            if (length <= 0) {
                break;
            }
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer_.data() + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                if (event->mask & IN_Q_OVERFLOW) {
                    rewatch = true;  // events were lost, folders created among them too
                    continue;
                }
                const auto found = watches_.find(event->wd);
                if (found == watches_.end()) {
                    continue;
                }
                const Watched watched = found->second;
                if (watched.root && (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED))) {
                    rewatch = true;  // a root went away: wait for it in its parent
                    continue;
                }
                if (event->mask & IN_IGNORED) {
                    watches_.erase(found);
                    continue;
                }
                const bool newFolder =
                    (event->mask & IN_ISDIR) && (event->mask & (IN_CREATE | IN_MOVED_TO)) && event->len > 0;
                if (newFolder && isWaitedFor(watched.path / event->name)) {
                    rewatch = true;  // a missing root is back
                    continue;
                }
                if (!watched.tree) {
                    continue;
                }
                changed = true;
                if (newFolder) {
                    addTree(watched.path / event->name, false, false);
                }
            }
        }
        if (rewatch) {
            watchRoots(false);
            changed = true;
        }
        return changed;
    }

    void closeAll() {
        inotify_.reset();
        wake_.reset();
        watches_.clear();
        waiting_.clear();
    }

    std::function<void()> onChange_;
    InotifyEventSource::AddWatch addWatch_;
    Clock::duration latency_{};
    std::vector<fs::path> roots_;
    FileDescriptor inotify_;
    FileDescriptor wake_;
    // Every watch by its descriptor, and the roots missing at the last look.
    std::unordered_map<int, Watched> watches_;
    std::vector<fs::path> waiting_;
    alignas(inotify_event) EventBuffer buffer_{};
    std::mutex stopMutex_;
    std::thread thread_;
};

}  // namespace

InotifyEventSource::InotifyEventSource(double latency, AddWatch addWatch)
    : latency_(latency), addWatch_(std::move(addWatch)) {
    if (!addWatch_) {
        addWatch_ = [](int instance, const fs::path& folder, std::uint32_t mask) {
            return ::inotify_add_watch(instance, folder.c_str(), mask);
        };
    }
}

std::unique_ptr<FolderEventStream> InotifyEventSource::startStream(const std::vector<fs::path>& folders,
                                                                   std::function<void()> onChange) {
    return std::make_unique<InotifyEventStream>(folders, latency_, addWatch_, std::move(onChange));
}

}  // namespace kestrovan
