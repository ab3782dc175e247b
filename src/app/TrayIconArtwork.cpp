/*
 * Draws the icon by stamping dark copies of the glyph around the place where the light one then
 * goes, and gathers one such image for each pixel ratio.
 */
#include "app/TrayIconArtwork.h"

#include "ui/kit/NamedImages.h"

#include <QPainter>
#include <QPixmap>

namespace {

const QColor glyphColor(Qt::white);
const QColor outlineColor(0x14, 0x14, 0x14);

} // namespace

QImage TrayIconArtwork::image(bool badged, qreal devicePixelRatio)
{
    const QString name = badged ? QStringLiteral("ld_menubaricon_update") : QStringLiteral("ld_menubaricon");
    const QSize size(iconSize, iconSize);
    const QPixmap glyph = NamedImages::pixmap(name, size, devicePixelRatio, glyphColor);
    const QPixmap outline = NamedImages::pixmap(name, size, devicePixelRatio, outlineColor);
    QImage result(glyph.size(), QImage::Format_ARGB32_Premultiplied);
    // Makes the painter count in logical pixels: at ratio 2, an offset of 1 below moves two device
    // pixels.
    result.setDevicePixelRatio(devicePixelRatio);
    // A new QImage holds uninitialised pixels.
    result.fill(Qt::transparent);
    QPainter painter(&result);
    // The outline is the glyph in the dark colour, spread a logical pixel every way.
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            if (dx != 0 || dy != 0) {
                painter.drawPixmap(QPointF(dx, dy), outline);
            }
        }
    }
    // Drawn last, since the eight shifted copies overlap the strokes and would cover it.
    painter.drawPixmap(QPointF(0, 0), glyph);
    painter.end();
    return result;
}

QIcon TrayIconArtwork::icon(bool badged)
{
    QIcon icon;
    for (const qreal ratio : {1.0, 2.0}) {
        icon.addPixmap(QPixmap::fromImage(image(badged, ratio)));
    }
    return icon;
}
