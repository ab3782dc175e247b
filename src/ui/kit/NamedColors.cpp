#include "ui/kit/NamedColors.h"

#include <QHash>

#include <algorithm>

namespace {

// Our own choices: quiet greys for frames and panels, the maker's blue for a selection.
const QHash<QString, QColor>& table()
{
    static const QHash<QString, QColor> colours{
        {QStringLiteral("backgroundViewBackground"), QColor(0xF2, 0xF2, 0xF4)},
        {QStringLiteral("backgroundViewBorder"), QColor(0xC8, 0xC8, 0xCE)},
        {QStringLiteral("colorPickerTypeFrame"), QColor(0x9A, 0x9A, 0xA2)},
        {QStringLiteral("emptyFavoriteCircleColor"), QColor(0xB4, 0xB4, 0xBC)},
        {QStringLiteral("selectedFavoriteColor"), QColor(0x20, 0x4C, 0xFE)},
    };
    return colours;
}

} // namespace

QColor NamedColors::color(const QString& name)
{
    return table().value(name);
}

QStringList NamedColors::names()
{
    QStringList names = table().keys();
    std::sort(names.begin(), names.end());
    return names;
}
