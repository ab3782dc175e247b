#pragma once

#include <QImage>
#include <QRect>
#include <QString>

#include <optional>

// What a part of a test desktop's screen shows, read from its X server as a screenshot tool reads it: for cases that
// must see how the program draws (its colours), which its accessibility interface does not tell.
class ScreenImage final {
public:
    ScreenImage() = delete;

    // The area of the display's screen (":N"), clipped to the screen; nothing when the server cannot be reached or
    // gives no 24-bit image.
    static std::optional<QImage> grab(const QString& display, const QRect& area);

    // The middle lightness (0 to 255) of the image's pixels: on a window, that of its background.
    static int medianLightness(const QImage& image);

    // How a symbol drawn on a plain background stands out from it, as a contrast ratio (1 to 21): the background is
    // the image's commonest colour, the symbol the twentieth of its pixels that differ from it most (its strokes,
    // without their softened edges). 1 for an empty image.
    static double symbolContrast(const QImage& image);
};
