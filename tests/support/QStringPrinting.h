#pragma once

#include <QString>

#include <ostream>

// Lets failed expectations show strings as text instead of their bytes. GoogleTest finds it by argument-dependent
// lookup, so it must stay in the global namespace, where QString is.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
