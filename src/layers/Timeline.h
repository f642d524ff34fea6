#pragma once

// The media clock, the transactions and the completion blocks of the layer
// trees of one thread (the main thread). Layers reach the thread's current
// timeline on their own, so transactions are opened without naming it; a test
// installs its own timeline with a manual clock for its scope.
//
// A transaction's completion block runs once every animation added while the
// transaction (or one nested in it) was open has ended or was removed, at the
// first `tick` that sees it so; a transaction that added none completes at the
// next tick. Due blocks run in the order of their last animation's end, then
// of their transactions' beginnings; with a main queue they are posted to it,
// otherwise run inside `tick`. A block that refers to an object which may be
// gone by then must hold it weakly.
//
// A timeline may count media time in frames, as a display shows pictures:
// then `now` is the start of the frame the clock is in, so that whatever is
// begun or drawn within one frame shares that frame's time, and a host waits
// for the frame that shows a coming change rather than for the change itself.

#include "platform/Executor.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kestrovan::layers {

class Layer;

class Timeline {
public:
    using Clock = std::function<double()>;

    // `clock` gives monotonic media time in seconds (by default the monotonic
    // system clock); `mainQueue`, when given, must outlive the timeline. A
    // positive `frameInterval` counts media time in frames that long, from the
    // clock's zero.
    explicit Timeline(Clock clock = {}, Executor* mainQueue = nullptr, double frameInterval = 0);
    ~Timeline();
    Timeline(const Timeline&) = delete;
    Timeline& operator=(const Timeline&) = delete;

    // The media time: the clock's, or the start of the frame it is in.
    double now() const;
    // Seconds of the clock from now until the picture of media time `t` can
    // be drawn: until `t` itself, or until the start of the first frame at or
    // after it; negative when that has passed.
    double secondsUntil(double t) const;

    // Drops finished animations that go on completion from their layers and
    // runs or posts the completion blocks that are due at `now`.
    void tick(double now);

    // Completion blocks still waiting.
    std::size_t waitingCompletions() const { return pending_.size(); }
    // The earliest media time at which a waiting completion can fall due, so
    // that a host knows when to tick; minus infinity when one is due already,
    // infinity when none waits or all wait for endless animations.
    double nextCompletion() const;

    // The thread's timeline: the innermost one installed by a Scope, else one
    // on the system clock that runs completions inside `tick`.
    static Timeline& current();

    class Scope {
    public:
        explicit Scope(Timeline& timeline);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Timeline* previous_;
    };

private:
    friend class Layer;
    friend class Transaction;

    struct Entry {
        std::weak_ptr<const Layer> layer;
        std::uint64_t serial = 0;
        double end = 0;
    };
    struct Open {
        std::function<void()> completion;
        std::vector<Entry> entries;
        std::uint64_t order = 0;
    };
    struct Pending {
        std::function<void()> completion;
        std::vector<Entry> entries;
        double committedAt = 0;
        std::uint64_t order = 0;
    };

    void added(const std::shared_ptr<Layer>& layer, std::uint64_t serial, double end);
    void begin();
    void commit();
    void setCompletion(std::function<void()> completion);

    Clock clock_;
    Executor* mainQueue_;
    double frameInterval_;
    std::vector<Open> open_;
    std::vector<Pending> pending_;
    std::vector<std::weak_ptr<Layer>> animated_;
    std::uint64_t created_ = 0;
};

// Groups layer changes; may nest. Changes never animate implicitly: only
// animations added to a layer move it.
class Transaction {
public:
    static void begin();
    static void commit();
    // Outside any transaction the block simply runs at the next tick.
    static void setCompletionBlock(std::function<void()> completion);
};

}  // namespace kestrovan::layers
