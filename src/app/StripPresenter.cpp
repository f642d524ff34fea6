#include "app/StripPresenter.h"

#include "layers/Timeline.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrovan {

StripPresenter::StripPresenter(StripWindow& strip, std::function<double()> mediaTime)
    : strip_(strip), mediaTime_(std::move(mediaTime)) {}

void StripPresenter::setRoot(layers::LayerRef root, double pixelsPerPoint) {
    root_ = std::move(root);
    pixelsPerPoint_ = pixelsPerPoint > 0 && std::isfinite(pixelsPerPoint) ? pixelsPerPoint : 1;
    renderer_ = layers::FrameRenderer{};
    present();
}

void StripPresenter::present() {
    if (!root_) {
        return;
    }
    const double now = mediaTime_();
    layers::Timeline& timeline = layers::Timeline::current();
    timeline.tick(now);
    raster::ImageRef image = renderer_.frame(root_, now, pixelsPerPoint_, Color{0, 0, 0, 1});
    // The next picture comes at the earliest a shortest wait after this one,
    // when the clock reaches the moment (or the frame) that shows the change.
    const double next = std::min(renderer_.nextChange(), timeline.nextCompletion());
    const double wait = std::isfinite(next) ? timeline.secondsUntil(std::max(now + minimumInterval, next))
                                            : std::numeric_limits<double>::infinity();
    strip_.showFrame(std::move(image), wait);
}

}  // namespace kestrovan
