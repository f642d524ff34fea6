/*
 * Supplies frame-aligned media time and runs completions once the animations they wait for have
 * ended or been removed. Open groups form a stack: added notes an animation in the open groups
 * that have a completion, and commit moves the innermost group to the pending list. A tick first
 * detaches finished animations, then gathers the due groups and posts or runs their completions.
 */
#include "layers/Timeline.h"

#include "layers/Layer.h"
#include "platform/Clocks.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace kestrovan::layers {

namespace {

thread_local Timeline* installed = nullptr;

// Frame numbers closer than this to a whole one count as that one, so that a
// time built from the frame interval falls in the frame it names.
constexpr double frameEpsilon = 1e-6;

}  // namespace

// An interval that is not positive and finite becomes 0, which now and secondsUntil take as
// unrounded time.
Timeline::Timeline(Clock clock, Executor* mainQueue, double frameInterval)
    : clock_(clock ? std::move(clock) : Clock(monotonicSeconds)),
      mainQueue_(mainQueue),
      frameInterval_(frameInterval > 0 && std::isfinite(frameInterval) ? frameInterval : 0) {}

Timeline::~Timeline() = default;

double Timeline::now() const {
    const double clock = clock_();
    if (frameInterval_ == 0) {
        return clock;
    }
    // Rounds down to the frame's start: with interval 0.1, clock 0.25 gives 0.2.
    return std::floor(clock / frameInterval_ + frameEpsilon) * frameInterval_;
}

double Timeline::secondsUntil(double t) const {
    const double clock = clock_();
    if (frameInterval_ == 0 || !std::isfinite(t)) {
        return t - clock;
    }
    // Rounds up to the first frame that shows t: with interval 0.1, t = 0.25 at clock 0.21 waits
    // 0.09. The result is negative once that frame has passed.
    return std::ceil(t / frameInterval_ - frameEpsilon) * frameInterval_ - clock;
}

Timeline& Timeline::current() {
    if (installed != nullptr) {
        return *installed;
    }
    thread_local Timeline fallback;
    return fallback;
}

// Scopes must end in reverse order on the thread that made them, since each restores the timeline
// it found.
Timeline::Scope::Scope(Timeline& timeline) : previous_(installed) {
    installed = &timeline;
}

Timeline::Scope::~Scope() {
    installed = previous_;
}

void Timeline::added(const std::shared_ptr<Layer>& layer, std::uint64_t serial, double end) {
    // Compared by owner, without locking each entry: an entry keeps its
    // layer's control block, so no other layer can share it.
    const bool known = std::any_of(animated_.begin(), animated_.end(), [&](const std::weak_ptr<Layer>& entry) {
        return !entry.owner_before(layer) && !layer.owner_before(entry);
    });
    if (!known) {
        animated_.push_back(layer);
    }
    // An outer group also waits for animations added in inner ones. Those added before a group's
    // completion is set are not recorded for it.
    for (Open& open : open_) {
        if (open.completion) {
            open.entries.push_back({layer, serial, end});
        }
    }
}

void Timeline::begin() {
    open_.push_back({{}, {}, created_++});
}

void Timeline::commit() {
    if (open_.empty()) {
        return;
    }
    Open closing = std::move(open_.back());
    open_.pop_back();
    if (closing.completion) {
        pending_.push_back({std::move(closing.completion), std::move(closing.entries), now(), closing.order});
    }
}

void Timeline::setCompletion(std::function<void()> completion) {
    if (open_.empty()) {
        // With no group open there is nothing to wait for, so the completion falls due at the next
        // tick.
        pending_.push_back({std::move(completion), {}, now(), created_++});
        return;
    }
    open_.back().completion = std::move(completion);
}

void Timeline::tick(double now) {
    std::erase_if(animated_, [&](const std::weak_ptr<Layer>& entry) {
        const auto layer = entry.lock();
        if (!layer) {
            return true;
        }
        layer->detachFinished(now);
        return layer->attached().empty();
    });

    struct Due {
        double end;
        std::uint64_t order;
        std::function<void()> completion;
    };
    std::vector<Due> due;
    std::erase_if(pending_, [&](Pending& pending) {
        // A group without animations counts as ended when committed; otherwise the entries below
        // set the end.
        double end = pending.entries.empty() ? pending.committedAt : -std::numeric_limits<double>::infinity();
        for (const Entry& entry : pending.entries) {
            const auto layer = entry.layer.lock();
            const bool removed = !layer || !layer->carries(entry.serial);
            if (!removed && entry.end > now + detail::timeEpsilon) {
                return false;
            }
            // A removed animation ends no later than now: with now = 5, ends of 3 and a removed 9
            // give 5.
            end = std::max(end, std::min(entry.end, now));
        }
        due.push_back({end, pending.order, std::move(pending.completion)});
        return true;
    });
    std::sort(due.begin(), due.end(),
              [](const Due& a, const Due& b) { return a.end != b.end ? a.end < b.end : a.order < b.order; });
    // Run only after the walk over pending_, because a completion may commit new groups and change
    // that list.
    for (Due& item : due) {
        if (mainQueue_ != nullptr) {
            mainQueue_->post(std::move(item.completion));
        } else {
            item.completion();
        }
    }
}

double Timeline::nextCompletion() const {
    double next = std::numeric_limits<double>::infinity();
    for (const Pending& pending : pending_) {
        // Stays at minus infinity when no entry is still carried, marking the group as already
        // due.
        double due = -std::numeric_limits<double>::infinity();
        for (const Entry& entry : pending.entries) {
            const auto layer = entry.layer.lock();
            if (layer && layer->carries(entry.serial)) {
                due = std::max(due, entry.end);
            }
        }
        next = std::min(next, due);
    }
    return next;
}

void Transaction::begin() {
    Timeline::current().begin();
}

void Transaction::commit() {
    Timeline::current().commit();
}

void Transaction::setCompletionBlock(std::function<void()> completion) {
    Timeline::current().setCompletion(std::move(completion));
}

}  // namespace kestrovan::layers
