#pragma once

namespace kestrovan {

// A running stream of change notifications over some folders.
class FolderEventStream {
public:
    virtual ~FolderEventStream() = default;

    // Ends the stream. When it returns, the stream's onChange is running
    // nowhere and is never called again. A second call does nothing.
    virtual void stop() = 0;
};

}  // namespace kestrovan
