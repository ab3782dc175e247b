#include "tests/support/ui/ThemePalettes.h"

#include "ui/kit/DarkAppearance.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

#include <memory>

QList<ThemePalette> themePalettes()
{
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    return {{QStringLiteral("dark"), DarkAppearance::palette()}, {QStringLiteral("light"), fusion->standardPalette()}};
}

void applyThemePalette(const QPalette& palette)
{
    DarkAppearance::apply();
    QApplication::setPalette(palette);
}
