#pragma once

#include <QIcon>
#include <QImage>

// The status item's icon, made to read on a tray of any colour: the light glyph of a dark panel inside a dark outline
// that follows every stroke. A tray tells nothing reliable about its colour (an XEmbed tray may draw any background
// behind the icon, a StatusNotifierItem host draws the icon on whatever panel it has, and the panel's colour is not the
// program's palette), so the icon carries its own contrast.
class TrayIconArtwork final {
public:
    TrayIconArtwork() = delete;

    // Logical pixels, the usual size of a panel's icons.
    static constexpr int iconSize = 22;

    // The menu-bar icon, with the update badge while an update is pending, at the pixel ratio.
    static QImage image(bool badged, qreal devicePixelRatio);
    // Both pixel ratios 1 and 2.
    static QIcon icon(bool badged);
};
