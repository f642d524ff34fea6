#pragma once

// Bakes the backdrop still of the land shown: once on the main thread while
// there is no still yet, afterwards on a worker. Every request supersedes all
// earlier ones, whether or not its own bake succeeds, so only the newest
// request can deliver and a slower, older bake arriving late is dropped.

#include "app/LandTracker.h"
#include "backdrop/LandStill.h"
#include "core/Identifiers.h"
#include "platform/Executor.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>

namespace kestrovan {

class LandStillLoader {
public:
    using Still = std::shared_ptr<const LandStill>;
    // Gives none when the bake fails. Runs on the worker, so it must touch
    // nothing but the land and values it owns or that never change.
    using Bake = std::function<Still(Land)>;

    // `main` is the main thread's queue; results are accepted there. The
    // loader may go away with bakes in flight: their results are dropped.
    LandStillLoader(Executor& worker, Executor& main, Bake bake);
    LandStillLoader(const LandStillLoader&) = delete;
    LandStillLoader& operator=(const LandStillLoader&) = delete;

    // Called on the main thread with each still delivered and the change it
    // was baked for.
    std::function<void(const Still&, const LandChange&)> onReady;

    // On the main thread: bakes the change's land right away and delivers the
    // still; a failed bake delivers nothing and keeps the current still.
    void loadNow(const LandChange& change);

    // On the main thread: bakes the change's land on the worker and delivers
    // the still on the main thread, unless a newer request came meanwhile or
    // the bake failed.
    void load(const LandChange& change);

    // The last still delivered.
    const Still& current() const { return current_; }
    // One more at every request.
    std::int64_t generation() const { return generation_; }
    // The generations whose background bakes have not come back yet.
    const std::set<std::int64_t>& inFlight() const { return inFlight_; }

private:
    void accept(std::int64_t generation, const Still& still, const LandChange& change);

    Executor& worker_;
    Executor& main_;
    Bake bake_;
    Still current_;
    std::int64_t generation_ = 0;
    std::set<std::int64_t> inFlight_;
    // Lets results find out on the main thread whether the loader still exists.
    std::shared_ptr<LandStillLoader*> self_;
};

}  // namespace kestrovan
