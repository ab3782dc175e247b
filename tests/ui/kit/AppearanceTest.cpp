#include "ui/kit/DarkAppearance.h"
#include "ui/kit/LumidockStyle.h"

#include <QApplication>
#include <QStyle>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

TEST(DarkAppearanceTest, GivesTheApplicationADarkPalette)
{
    const QPalette before = QApplication::palette();
    DarkAppearance::apply();
    EXPECT_LT(QApplication::palette().color(QPalette::Window).lightness(), 64);
    EXPECT_GT(QApplication::palette().color(QPalette::WindowText).lightness(), 192);
    const auto* style = qobject_cast<LumidockStyle*>(QApplication::style());
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->baseStyle()->name(), QStringLiteral("fusion"));
    QApplication::setPalette(before);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
