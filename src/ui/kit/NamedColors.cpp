#include "ui/kit/NamedColors.h"

#include <QGuiApplication>
#include <QHash>

#include <algorithm>

namespace {

struct Variants {
    QColor onDark;
    QColor onLight;
};

// Our own choices: quiet greys for frames, rings and panels, the maker's blue for a selection. A grey on a light
// window is darker than on a dark one, so that it keeps a contrast of 3:1 or more against the window on both.
const QHash<QString, Variants>& table()
{
    static const QHash<QString, Variants> colours{
        {QStringLiteral("backgroundViewBackground"), {QColor(0x36, 0x36, 0x39), QColor(0xF2, 0xF2, 0xF4)}},
        {QStringLiteral("backgroundViewBorder"), {QColor(0x4A, 0x4A, 0x4E), QColor(0xC8, 0xC8, 0xCE)}},
        {QStringLiteral("colorPickerTypeFrame"), {QColor(0x9A, 0x9A, 0xA2), QColor(0x78, 0x78, 0x80)}},
        {QStringLiteral("emptyFavoriteCircleColor"), {QColor(0xB4, 0xB4, 0xBC), QColor(0x84, 0x84, 0x8C)}},
        // Around a favourite colour: 3:1 at least against a row and the faint fill behind its favourites, whatever
        // the colour inside.
        {QStringLiteral("favoriteColorOutline"), {QColor(0x9A, 0x9A, 0xA2), QColor(0x6E, 0x6E, 0x76)}},
        // The accent, lighter on a dark window and darker on a light one, so that the mark of the keyboard's focus
        // keeps 3:1 against every surface it is drawn on.
        {QStringLiteral("keyboardFocusColor"), {QColor(0x6A, 0xA8, 0xFF), QColor(0x1A, 0x6B, 0xE0)}},
        {QStringLiteral("selectedFavoriteColor"), {QColor(0x20, 0x4C, 0xFE), QColor(0x20, 0x4C, 0xFE)}},
    };
    return colours;
}

bool isDark(const QPalette& palette)
{
    return palette.color(QPalette::Active, QPalette::Window).lightness() < 128;
}

} // namespace

QColor NamedColors::color(const QString& name, const QPalette& palette)
{
    const auto found = table().constFind(name);
    if (found == table().constEnd()) {
        return {};
    }
    return isDark(palette) ? found->onDark : found->onLight;
}

QColor NamedColors::color(const QString& name)
{
    return color(name, QGuiApplication::palette());
}

QStringList NamedColors::names()
{
    QStringList names = table().keys();
    std::sort(names.begin(), names.end());
    return names;
}
