#pragma once

#include <QPalette>

// The application's one look: dark, whatever the desktop's theme, as its artwork is drawn for a dark background.
class DarkAppearance final {
public:
    DarkAppearance() = delete;

    static QPalette palette();
    // Gives the application its style (Fusion's, which follows the palette on every desktop) and the dark palette.
    static void apply();
};
