/*
 * Turns slash-separated image addresses into pictures cropped by PanelArt. The address builders
 * first store a colour remap in looks_ and write its position there into the address; requestImage
 * later splits such an address, finds the remap again through look and converts the crop to a
 * QImage. An address with a look number therefore works only on the provider that handed it out,
 * after the number was given. Whatever cannot be resolved ends as a null image.
 */
#include "panel/PanelArtProvider.h"

#include "base/Enum.h"
#include "core/Identifiers.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cstring>

namespace kestrovan {

QImage toQImage(const raster::ImageRef& image) {
    if (!image) {
        return {};
    }
    QImage result(image->width(), image->height(), QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < image->height(); ++y) {
        // Copied row by row, as each image finds the start of its rows in its own way.
        std::memcpy(result.scanLine(y), image->row(y), image->stride());
    }
    return result;
}

QImage glowComposite(const Portrait& portrait) {
    const QImage picture = toQImage(portrait.image);
    if (picture.isNull()) {
        return {};
    }
    // A negative padding counts as none, so the canvas is never smaller than the picture. A 32 x
    // 32 picture with a padding of 4 gets a 40 x 40 canvas, the picture at (4, 4) and the glow,
    // which spans the margin too, at (0, 0).
    const int pad = std::max(portrait.glowPadding, 0);
    QImage canvas(picture.width() + 2 * pad, picture.height() + 2 * pad, QImage::Format_RGBA8888_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    const QImage glow = toQImage(portrait.glow);
    if (!glow.isNull()) {
        painter.setCompositionMode(QPainter::CompositionMode_Plus);
        painter.setOpacity(0.6);
        painter.drawImage(0, 0, glow);
    }
    // Mode and opacity stay set on the painter: without this reset the picture would be added to
    // the glow at 0.6 instead of covering it.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setOpacity(1);
    painter.drawImage(pad, pad, picture);
    if (!glow.isNull()) {
        painter.setCompositionMode(QPainter::CompositionMode_Plus);
        painter.setOpacity(0.5);
        painter.drawImage(0, 0, glow);
    }
    painter.end();
    return canvas;
}

int PanelArtProvider::remember(const ArtRemap& remap) {
    // Looks are only ever appended, so a number once put in an address keeps its meaning.
    const auto found = std::find(looks_.begin(), looks_.end(), remap);
    if (found != looks_.end()) {
        return static_cast<int>(found - looks_.begin());
    }
    looks_.push_back(remap);
    return static_cast<int>(looks_.size() - 1);
}

QString PanelArtProvider::address(const QString& kind, const QString& name, const ArtRemap& remap) {
    return QStringLiteral("image://%1/%2/%3/%4")
        .arg(QString::fromLatin1(PanelArtProvider::name), kind, name)
        .arg(remember(remap));
}

QString PanelArtProvider::portraitAddress(const std::string& sprite, const ArtRemap& remap, bool glow) {
    return address(glow ? QStringLiteral("glow") : QStringLiteral("portrait"), QString::fromStdString(sprite), remap);
}

QString PanelArtProvider::bustAddress(HeroClass heroClass, const ArtRemap& remap) {
    const std::string_view value = rawValue(heroClass);
    return address(QStringLiteral("bust"), QString::fromLatin1(value.data(), static_cast<qsizetype>(value.size())),
                   remap);
}

const ArtRemap* PanelArtProvider::look(const QStringList& parts, qsizetype at) const {
    static const ArtRemap none;
    // A missing look part means the sprite's own colours, but one that is present and unusable
    // (empty, not a number, out of range) gives null, and with it no image. The pointer into
    // looks_ holds only until remember adds another look.
    if (parts.size() <= at) {
        return &none;
    }
    bool ok = false;
    const int index = parts[at].toInt(&ok);
    if (!ok || index < 0 || static_cast<std::size_t>(index) >= looks_.size()) {
        return nullptr;
    }
    return &looks_[static_cast<std::size_t>(index)];
}

QImage PanelArtProvider::requestImage(const QString& id, QSize* size, const QSize&) {
    const QStringList parts = id.split(QLatin1Char('/'));
    // value() gives an empty string past the end of the list, so short addresses need no length
    // checks here.
    const std::string kind = parts.value(0).toStdString();
    const std::string first = parts.value(1).toStdString();
    QImage image;
    if ((kind == "portrait" || kind == "glow") && !first.empty()) {
        if (const ArtRemap* remap = look(parts, 2)) {
            const Portrait portrait = art_.portrait(first, *remap);
            image = kind == "glow" ? glowComposite(portrait) : toQImage(portrait.image);
        }
    } else if (kind == "bust") {
        const auto heroClass = enumFromRaw<HeroClass>(first);
        const ArtRemap* remap = look(parts, 2);
        if (heroClass && remap) {
            image = toQImage(art_.bust(first, *remap).image);
        }
    } else if (kind == "bosshead") {
        if (const auto boss = enumFromRaw<BossKind>(first)) {
            image = toQImage(art_.bossHead(*boss).image);
        }
    } else if (kind == "item") {
        const auto slot = enumFromRaw<Slot>(first);
        bool ok = false;
        const int index = parts.value(2).toInt(&ok);
        if (slot && ok) {
            image = toQImage(art_.item(*slot, index));
        }
    } else if (kind == "star") {
        image = toQImage(art_.star());
    } else if (kind == "status") {
        if (const auto icon = enumFromRaw<StatusIcon>(first)) {
            image = toQImage(art_.statusIcon(*icon));
            // "status/<icon>/<colour>": only the mask's shape counts, filled
            // with the colour ("29e3ff").
            const QColor tint(QLatin1Char('#') + parts.value(2));
            if (parts.size() > 2 && tint.isValid() && !image.isNull()) {
                QPainter painter(&image);
                // SourceIn keeps the picture's alpha and replaces its colours, so soft edges stay
                // soft in the new colour.
                painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
                painter.fillRect(image.rect(), tint);
            }
        }
    }
    if (size != nullptr) {
        *size = image.size();
    }
    return image;
}

}  // namespace kestrovan
