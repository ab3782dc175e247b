#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

// The application's own images, found by name ("bypassMode", "checkmark"). Each is an SVG of ours among the
// resources under :/ui/images, so it is drawn sharp at any size and pixel ratio. Template images are drawn in one
// colour of the caller's choosing at paint time: a tint keeps the image's shape and alpha and replaces its colour.
class NamedImages final {
public:
    NamedImages() = delete;

    // The image drawn into logicalSize (keeping its aspect ratio, centred) at the pixel ratio, in the tint when one
    // is given. A null pixmap for an unknown name or an empty size; an unknown name is logged once.
    static QPixmap pixmap(const QString& name, QSize logicalSize, qreal devicePixelRatio,
                          std::optional<QColor> tint = std::nullopt);

    // The image as a scalable icon for buttons and menus; a null icon for an unknown name.
    static QIcon icon(const QString& name);

    static bool contains(const QString& name);

    // Every image name, sorted; for the gallery and the tests.
    static QStringList names();
};
