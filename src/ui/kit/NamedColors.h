#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

// The application's own named colours, the ones controls draw with by name ("selectedFavoriteColor"). A control
// that finds no colour under a name draws nothing with it, so an unknown name gives an invalid QColor.
class NamedColors final {
public:
    NamedColors() = delete;

    // The colour under the name; an invalid colour when there is none.
    static QColor color(const QString& name);

    // Every name with a colour, sorted; for the gallery and the tests.
    static QStringList names();
};
