#pragma once

// A folder-event source for tests: it records every stream started, and the
// test fires a batch of changes on a stream by hand.

#include "platform/FolderEventSource.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace kestrovan {

class ManualFolderEventSource final : public FolderEventSource {
public:
    struct Record {
        std::vector<std::filesystem::path> folders;
        std::function<void()> onChange;
        bool stopped = false;
    };

    std::unique_ptr<FolderEventStream> startStream(const std::vector<std::filesystem::path>& folders,
                                                   std::function<void()> onChange) override;

    // Every stream started so far, oldest first.
    std::vector<Record> streams() const;
    std::size_t runningCount() const;

    // Calls the onChange of stream `index` once, as one batch, unless stopped.
    void fire(std::size_t index);

private:
    struct Shared {
        std::mutex mutex;
        std::vector<Record> records;
    };
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

}  // namespace kestrovan
