#pragma once

// Folder events from inotify. Each stream watches its folders and every
// folder below them, gathers the events for `latency` seconds after the first
// one of a batch, and then calls onChange once on its own thread.
//
// The stream does not lose folders: a folder created (or moved in) later is
// watched together with everything already inside it; when the kernel's event
// queue overflows, the stream watches its whole tree again and reports one
// batch; when one of its folders is removed or moved away, the stream waits in
// the folder's parent for it to come back, then watches the new one and
// reports. A folder missing at the start is waited for the same way.
//
// When inotify refuses the stream (no instance, a folder that can neither be
// watched nor waited for, the watch limit reached while setting up), the
// stream is inert: it never calls onChange.

#include "platform/FolderEventSource.h"

#include <cstdint>
#include <filesystem>
#include <functional>

namespace kestrovan {

class InotifyEventSource final : public FolderEventSource {
public:
    // Adds a watch to an inotify instance the way inotify_add_watch does,
    // returning the descriptor or -1 with errno set. Tests step in here to
    // change the folders at an exact moment of the stream's setup.
    using AddWatch = std::function<int(int instance, const std::filesystem::path& folder, std::uint32_t mask)>;

    // With no `addWatch`, inotify_add_watch itself.
    explicit InotifyEventSource(double latency, AddWatch addWatch = {});

    double latency() const { return latency_; }

    std::unique_ptr<FolderEventStream> startStream(const std::vector<std::filesystem::path>& folders,
                                                   std::function<void()> onChange) override;

private:
    double latency_;
    AddWatch addWatch_;
};

}  // namespace kestrovan
