#pragma once

// The program's media clock: the monotonic clock counted in the frames of a
// display showing 60 pictures a second, installed as the main thread's
// timeline while it lives. Every animation begun and every picture drawn
// within one frame shares that frame's time, as in the headless game whose
// host asks for a picture at each frame, so the strip and the panel draw a
// picture for each frame that shows something new, not one for each moment an
// animation changes. Main thread only; make it before any scene.

#include "layers/Timeline.h"

namespace kestrovan {

class FrameTimeline {
public:
    static constexpr double frameInterval = 1.0 / 60;

    FrameTimeline();
    FrameTimeline(const FrameTimeline&) = delete;
    FrameTimeline& operator=(const FrameTimeline&) = delete;

    // The start of the frame the monotonic clock is in, in seconds.
    double now() const { return timeline_.now(); }
    layers::Timeline& timeline() { return timeline_; }

private:
    layers::Timeline timeline_;
    layers::Timeline::Scope scope_;
};

}  // namespace kestrovan
