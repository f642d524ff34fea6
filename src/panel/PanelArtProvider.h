#pragma once

// Serves PanelArt's crops to QML as images, by address:
//   portrait/<sprite>[/<look>]   the crop of a sprite's idle frame
//   glow/<sprite>[/<look>]       the same crop on a canvas grown by the glow
//                                margin, its glow added behind (0.6) and in
//                                front (0.5) of it
//   bust/<class>[/<look>]        a hero's bust
//   bosshead/<boss>              a boss's head
//   item/<slot>/<index>          an item type's picture
//   star                         the evolution star
//   status/<icon>[/<rrggbb>]     a status-icon picture, or its mask in a colour
// A look is a number handed out by remember() for a colour remap; an address
// without one means the sprite's own colours. Unknown addresses give a null
// image. Views draw these unsmoothed at whole scales.

#include "core/Identifiers.h"
#include "hibit/ArtFile.h"
#include "panel/PanelArt.h"

#include <QtGui/QImage>
#include <QtQuick/QQuickImageProvider>

#include <vector>

namespace kestrovan {

// The picture as a Qt image (premultiplied RGBA); null for no image.
QImage toQImage(const raster::ImageRef& image);

// The portrait with its glow added, on a canvas glowPadding larger on every side.
QImage glowComposite(const Portrait& portrait);

class PanelArtProvider : public QQuickImageProvider {
public:
    static constexpr const char* name = "panelart";

    explicit PanelArtProvider(PanelArt& art) : QQuickImageProvider(QQuickImageProvider::Image), art_(art) {}

    // The look number of a remap; equal remaps share one.
    int remember(const ArtRemap& remap);
    // The address of a sprite's portrait (with its glow when `glow`) under a remap.
    QString portraitAddress(const std::string& sprite, const ArtRemap& remap, bool glow);
    // The address of a hero class's bust under a remap.
    QString bustAddress(HeroClass heroClass, const ArtRemap& remap);

    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

private:
    const ArtRemap* look(const QStringList& parts, qsizetype at) const;
    // "image://panelart/<kind>/<name>/<look>".
    QString address(const QString& kind, const QString& name, const ArtRemap& remap);

    PanelArt& art_;
    std::vector<ArtRemap> looks_;
};

}  // namespace kestrovan
