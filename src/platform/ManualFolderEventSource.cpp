/*
 * Records each requested stream and calls its onChange only through fire. The source and its
 * streams share one mutex-guarded list of records, in which a stream is known by its index.
 * Stopping a stream marks its record instead of removing it, so the indexes of the others stay
 * valid.
 */
#include "platform/ManualFolderEventSource.h"

namespace kestrovan {

namespace {

class ManualStream final : public FolderEventStream {
public:
    ManualStream(std::function<void()> markStopped) : markStopped_(std::move(markStopped)) {}
    ~ManualStream() override { stop(); }
    void stop() override {
        // Clearing the function makes a second stop, such as the destructor's after an explicit
        // one, do nothing.
        if (markStopped_) {
            markStopped_();
            markStopped_ = nullptr;
        }
    }

private:
    std::function<void()> markStopped_;
};

}  // namespace

std::unique_ptr<FolderEventStream> ManualFolderEventSource::startStream(
    const std::vector<std::filesystem::path>& folders, std::function<void()> onChange) {
    std::size_t index = 0;
    {
        std::lock_guard lock(shared_->mutex);
        index = shared_->records.size();
        shared_->records.push_back(Record{folders, std::move(onChange), false});
    }
    return std::make_unique<ManualStream>([shared = shared_, index] {
        std::lock_guard lock(shared->mutex);
        shared->records[index].stopped = true;
    });
}

std::vector<ManualFolderEventSource::Record> ManualFolderEventSource::streams() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->records;
}

std::size_t ManualFolderEventSource::runningCount() const {
    std::lock_guard lock(shared_->mutex);
    std::size_t count = 0;
    for (const auto& record : shared_->records) {
        count += record.stopped ? 0 : 1;
    }
    return count;
}

void ManualFolderEventSource::fire(std::size_t index) {
    std::function<void()> onChange;
    {
        std::lock_guard lock(shared_->mutex);
        if (index >= shared_->records.size() || shared_->records[index].stopped) {
            return;
        }
        // Copied under the lock but called after its release, so onChange can stop this stream or
        // start another, both of which take the mutex.
        onChange = shared_->records[index].onChange;
    }
    onChange();
}

}  // namespace kestrovan
