#pragma once

#include <QStringList>

// Names from outside (a light's, a host's, a folder's) that hold what a format text fills in: a line that fills such
// a name in and then another value would fill that value into the name.
inline QStringList placeholderNames()
{
    return {QStringLiteral("Light %1"), QStringLiteral("%2 %1"), QStringLiteral("Lamp 100%"), QStringLiteral("%L1")};
}
