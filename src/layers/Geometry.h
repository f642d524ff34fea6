#pragma once

// The layer tree measures in the points and colours of base/Geometry.h.

#include "base/Geometry.h"

namespace kestrovan::layers {

using kestrovan::Color;
using kestrovan::Point;
using kestrovan::Rect;
using kestrovan::Size;

struct Vector4 {
    double x = 0;
    double y = 0;
    double z = 0;
    double w = 0;
    friend bool operator==(const Vector4&, const Vector4&) = default;
};

}  // namespace kestrovan::layers
