#pragma once

#include <QColor>
#include <QIcon>
#include <QPalette>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// The application's own images, found by name ("bypassMode", "checkmark"). Each is an SVG of ours among the
// resources under :/ui/images, so it is drawn sharp at any size and pixel ratio.
//
// A template image draws its shapes, or some of them, in "currentColor": those parts take a colour chosen when the
// image is drawn, the text colour of the palette it is drawn on, so that a symbol reads on a dark and on a light theme
// alike. Parts with colours of their own (an update badge, a warning sign) keep them.
class NamedImages final {
public:
    NamedImages() = delete;

    // The image drawn into logicalSize (keeping its aspect ratio, centred) at the pixel ratio, its template parts in
    // the tint (black without one). A null pixmap for an unknown name or an empty size; an unknown name is logged
    // once. A translucent tint fades the whole image.
    static QPixmap pixmap(const QString& name, QSize logicalSize, qreal devicePixelRatio,
                          std::optional<QColor> tint = std::nullopt);
    // The image as the widget shows it: at the widget's pixel ratio, its template parts in the widget's palette
    // colour of the role, in the colour group of the widget's state (a disabled widget's in the disabled colour).
    static QPixmap pixmap(const QString& name, QSize logicalSize, const QWidget& widget,
                          QPalette::ColorRole role = QPalette::WindowText);

    // The image as a scalable icon for buttons and menus. Its template parts take the role's colour from the palette
    // of `paletteSource` (the application's when there is none, or once it is gone), read each time the icon is
    // drawn, so the icon follows a change of palette: a disabled icon in the disabled colour, a selected one in the
    // highlighted text's. A null icon for an unknown name.
    static QIcon icon(const QString& name, const QWidget* paletteSource = nullptr,
                      QPalette::ColorRole role = QPalette::ButtonText);

    static bool contains(const QString& name);
    // Whether the image has parts that take the colour it is drawn in.
    static bool isTemplate(const QString& name);

    // Every image name, sorted; for the gallery and the tests.
    static QStringList names();
};
