#pragma once

#include <QList>
#include <QPalette>
#include <QString>

// The two themes every icon, mark and surface must read on: the program's own dark look and a light desktop theme
// (the palette the program's style gives of itself, as on a desktop without a dark theme).
struct ThemePalette {
    QString name;
    QPalette palette;
};

// "dark", then "light".
QList<ThemePalette> themePalettes();

// Gives the application the program's style with the palette, as the program does with its own.
void applyThemePalette(const QPalette& palette);
