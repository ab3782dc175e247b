#pragma once

#include <QList>
#include <QPalette>
#include <QString>

// The two themes every icon, mark and surface must read on: the program's dark and light palettes.
struct ThemePalette {
    QString name;
    QPalette palette;
};

// "dark", then "light".
QList<ThemePalette> themePalettes();

// Gives the application the program's style with the palette, as the program does with its own.
void applyThemePalette(const QPalette& palette);
