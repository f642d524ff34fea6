#pragma once

// Folder events from inotify. Each stream watches its folders and every
// folder below them (adding watches for folders created later), gathers the
// events for `latency` seconds after the first one of a batch, and then calls
// onChange once on its own thread. When inotify refuses the stream (no
// instance, a folder that cannot be watched, the watch limit reached while
// setting up), the stream is inert: it never calls onChange.

#include "platform/FolderEventSource.h"

namespace kestrovan {

class InotifyEventSource final : public FolderEventSource {
public:
    explicit InotifyEventSource(double latency) : latency_(latency) {}

    double latency() const { return latency_; }

    std::unique_ptr<FolderEventStream> startStream(const std::vector<std::filesystem::path>& folders,
                                                   std::function<void()> onChange) override;

private:
    double latency_;
};

}  // namespace kestrovan
