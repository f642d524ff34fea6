#include "app/LandStillLoader.h"

namespace kestrovan {

LandStillLoader::LandStillLoader(Executor& worker, Executor& main, Bake bake)
    : worker_(worker), main_(main), bake_(std::move(bake)), self_(std::make_shared<LandStillLoader*>(this)) {}

void LandStillLoader::loadNow(const LandChange& change) {
    ++generation_;
    accept(generation_, bake_(change.land), change);
}

void LandStillLoader::load(const LandChange& change) {
    const std::int64_t generation = ++generation_;
    inFlight_.insert(generation);
    std::weak_ptr<LandStillLoader*> weak = self_;
    Executor* main = &main_;
    // The worker gets its own copy of the bake: it must not reach into the
    // loader, which may be gone by the time it runs.
    worker_.post([bake = bake_, change, generation, weak, main] {
        Still still = bake(change.land);
        main->post([still = std::move(still), change, generation, weak] {
            if (const auto self = weak.lock()) {
                LandStillLoader& loader = **self;
                loader.inFlight_.erase(generation);
                loader.accept(generation, still, change);
            }
        });
    });
}

void LandStillLoader::accept(std::int64_t generation, const Still& still, const LandChange& change) {
    if (generation != generation_ || !still) {
        return;
    }
    current_ = still;
    if (onReady) {
        onReady(still, change);
    }
}

}  // namespace kestrovan
