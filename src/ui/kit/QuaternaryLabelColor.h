#pragma once

#include <QColor>
#include <QPalette>

// The faint fill behind groups of controls (a row of favourites, a group of colour parameters): the text colour of
// the palette at a tenth of its opacity, so it reads on light and dark themes alike.
inline QColor quaternaryLabelColor(const QPalette& palette)
{
    QColor colour = palette.color(QPalette::WindowText);
    colour.setAlphaF(0.1f);
    return colour;
}
