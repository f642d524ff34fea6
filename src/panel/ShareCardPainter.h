#pragma once

// The share card painted with QPainter: a 1200 x 630 picture of one run with
// the violet glow in the top-left corner, the hero at the top right in its
// saved colours, the brand and run, the headline, four stats, the sources
// that carried the run and the path of picks as chips in balanced rows.
// Painting needs no window and gives the same pixels every time.

#include "hibit/ArtFile.h"
#include "panel/PanelState.h"
#include "text/Locale.h"
#include "viewdata/ShareCard.h"

#include <QtGui/QImage>

#include <filesystem>
#include <optional>
#include <string>

namespace kestrovan {

class PanelArt;

class ShareCardPainter final : public ShareCardRenderer {
public:
    // The card's own colour: the violet of the corner glow.
    static constexpr QRgb glowViolet = 0xff1b1240;
    // The widest the headline and the stats row may be.
    static constexpr double textWidth = 886;

    ShareCardPainter(PanelArt& art, ArtRemap remap, Locale locale = Locale::current());

    // The card at one pixel per point.
    QImage image(const ShareCard& card) const;
    std::optional<std::string> png(const ShareCard& card) override;

private:
    PanelArt& art_;
    ArtRemap remap_;
    Locale locale_;
};

// The panel's share-card hook: renders the record's card with the painter
// and writes it into `folder` (the program's private temporary folder).
PanelState::ShareCardWriter shareCardWriter(std::filesystem::path folder);

}  // namespace kestrovan
