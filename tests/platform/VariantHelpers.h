#pragma once

#include <QDebug>
#include <QVariant>

#include <initializer_list>
#include <ostream>

// Lets failed expectations show variants as Qt's debug output writes them, instead of their bytes.
inline void PrintTo(const QVariant& value, std::ostream* out)
{
    QString text;
    QDebug(&text).nospace() << value;
    *out << text.toStdString();
}

// A list written in place; QVariantList({3}) could also read as a list of three empty variants.
inline QVariantList variants(std::initializer_list<QVariant> items)
{
    return QVariantList(items);
}
