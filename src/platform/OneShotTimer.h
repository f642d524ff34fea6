#pragma once

// A timer that fires once: a repeating timer of the main queue that stops
// itself at its first firing.

#include "platform/MainQueue.h"

#include <functional>
#include <memory>

namespace kestrovan {

// Calls `fire` on the main thread once, `interval` seconds from now (up to
// `tolerance` later). Invalidating the handle before that cancels it. Call
// from the main thread.
std::shared_ptr<RepeatingTimer> startOneShotTimer(MainQueue& queue, double interval, double tolerance,
                                                  std::function<void()> fire);

}  // namespace kestrovan
