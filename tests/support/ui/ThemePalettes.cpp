/*
 * Names the program's palettes for tests and applies one.
 */
#include "tests/support/ui/ThemePalettes.h"

#include "ui/kit/Appearance.h"

#include <QApplication>

QList<ThemePalette> themePalettes()
{
    return {{QStringLiteral("dark"), Appearance::darkPalette()}, {QStringLiteral("light"), Appearance::lightPalette()}};
}

void applyThemePalette(const QPalette& palette)
{
    // Applied first, whichever palette is given, so that the palette set afterwards stays.
    Appearance::apply(ColorScheme::Dark);
    QApplication::setPalette(palette);
}
