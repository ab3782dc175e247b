#pragma once

#include <QColor>
#include <QPalette>
#include <QString>
#include <QStringList>

// The application's own named colours, the ones controls draw with by name ("selectedFavoriteColor"). Each has a
// variant for a dark and one for a light palette, so that a grey frame or ring stands out on either. A control that
// finds no colour under a name draws nothing with it, so an unknown name gives an invalid QColor.
class NamedColors final {
public:
    NamedColors() = delete;

    // The colour under the name for the palette: its dark variant on a dark window, its light one on a light window.
    static QColor color(const QString& name, const QPalette& palette);
    // The same for the application's palette.
    static QColor color(const QString& name);

    // Every name with a colour, sorted; for the gallery and the tests.
    static QStringList names();
};
