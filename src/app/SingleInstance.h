#pragma once

// One running game per user: the first launch listens, a later one asks it to
// open its panel and leaves.

#include <functional>

namespace kestrovan {

class SingleInstance {
public:
    enum class Outcome {
        first,       // this process runs the game and listens for later launches
        handedOver,  // another process runs it and was asked to open its panel
        failed,      // neither: the game runs, but later launches will not find it
    };

    virtual ~SingleInstance() = default;

    // A later launch asked to open the panel.
    std::function<void()> openPanel;

    virtual Outcome start() = 0;
};

}  // namespace kestrovan
