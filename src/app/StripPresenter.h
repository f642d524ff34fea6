#pragma once

// Hands the strip window the pictures of its battle scene: draws the scene's
// layer tree at the media time, only when it can have changed, runs the
// scene's due completions first, and tells the window when the next picture
// can differ, so a still scene costs no drawing at all. Main thread only.

#include "app/ShellWindows.h"
#include "layers/Layer.h"
#include "layers/Render.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace kestrovan {

class StripPresenter {
public:
    // The shortest wait between two pictures, in seconds.
    static constexpr double minimumInterval = 1.0 / 60;

    // `mediaTime` is the clock the scene's animations run on.
    StripPresenter(StripWindow& strip, std::function<double()> mediaTime);

    // Shows `root` (none shows nothing more) drawn at `pixelsPerPoint`, at once.
    void setRoot(layers::LayerRef root, double pixelsPerPoint);
    // Draws and hands over the current picture (the window's `frameDue`).
    void present();

    std::uint64_t framesDrawn() const { return renderer_.framesDrawn(); }

private:
    StripWindow& strip_;
    std::function<double()> mediaTime_;
    layers::LayerRef root_;
    double pixelsPerPoint_ = 1;
    layers::FrameRenderer renderer_;
};

}  // namespace kestrovan
