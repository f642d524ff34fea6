#pragma once

// The mountains: a range of peaks lit on the flanks that climb to the right,
// snow on the highest, a near ridge that drops into two valleys under the sun
// spans with a fringe of spikes on its crest and two cabin lights, motes in
// the open sky; soil with grass and stones; a band of mist drifting right.

#include "backdrop/Backdrop.h"

#include <array>
#include <vector>

namespace kestrovan {

class MountainArt final : public Backdrop {
public:
    struct Spike {
        int x = 0;
        int y = 0;
        int h = 0;
    };

    static constexpr std::array<std::array<double, 2>, 18> profile{{{0, 20},
                                                                    {8, 24},
                                                                    {16, 30},
                                                                    {60, 30},
                                                                    {68, 20},
                                                                    {78, 13},
                                                                    {88, 17},
                                                                    {98, 14},
                                                                    {108, 20},
                                                                    {116, 18},
                                                                    {126, 22},
                                                                    {136, 16},
                                                                    {146, 13},
                                                                    {156, 18},
                                                                    {164, 30},
                                                                    {204, 30},
                                                                    {212, 21},
                                                                    {220, 18}}};
    static constexpr std::array<int, 2> cabins{88, 158};

    MountainArt() : Backdrop(Land::mountain, {3, 9, 0}) {}

    // The profile's height at x, linear between its points; 18 beyond 220.
    static double peakY(double x);
    // The drawn top of the peaks in a column, the profile with a small jitter.
    static int peakTop(int x);
    // The near ridge's top row in a column.
    static int ridgeTop(int x);
    // The spikes on the ridge crest, in order of x.
    static const std::vector<Spike>& fringe();

    raster::ImageRef far(const LandPalette& palette) const override;
    raster::ImageRef ground(const LandPalette& palette) const override;
    const SkyArt::Mask* mask() const override;
    std::vector<MotionTrack> tracks(const LandPalette& palette) const override;
};

}  // namespace kestrovan
