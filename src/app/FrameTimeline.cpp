#include "app/FrameTimeline.h"

#include "platform/Clocks.h"

namespace kestrovan {

FrameTimeline::FrameTimeline() : timeline_(monotonicSeconds, nullptr, frameInterval), scope_(timeline_) {}

}  // namespace kestrovan
