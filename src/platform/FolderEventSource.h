#pragma once

// Starts streams that report changes below folders, one call per batch of
// changes and without detail about what changed.

#include "platform/FolderEventStream.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace kestrovan {

class FolderEventSource {
public:
    virtual ~FolderEventSource() = default;

    // Watches `folders` (and everything below them) from now on and calls
    // `onChange`, on any thread, once per batch of changes. Always returns a
    // stream; one the system refused never calls `onChange`. Ending the stream
    // object stops it.
    virtual std::unique_ptr<FolderEventStream> startStream(const std::vector<std::filesystem::path>& folders,
                                                           std::function<void()> onChange) = 0;
};

}  // namespace kestrovan
