#pragma once

#include "platform/DesktopColorScheme.h"

#include <QPalette>

// The application's look: its style and a dark or a light palette, after the desktop's colour scheme. Dark where the
// desktop states none, as the artwork was first drawn for a dark background; icons, marks and focus follow the
// palette, so both read.
class Appearance final {
public:
    Appearance() = delete;

    static QPalette darkPalette();
    static QPalette lightPalette();
    // The palette for the scheme: the light one for a light desktop, else the dark one.
    static QPalette palette(ColorScheme scheme);
    // Gives the application its style (Fusion's, which follows the palette on every desktop) and the scheme's palette;
    // called again, it changes the palette of every window that shows.
    static void apply(ColorScheme scheme);
};
