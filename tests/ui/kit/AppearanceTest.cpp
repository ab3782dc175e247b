// The program's look after the desktop's colour scheme: the style, a complete palette for each scheme whose text and
// accent read on every surface, and the focus colour that stands out from each.

#include "ui/kit/Appearance.h"
#include "ui/kit/LumidockStyle.h"
#include "ui/kit/NamedColors.h"

#include <QApplication>
#include <QStyle>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {
namespace LUMIDOCK_UNITY_ID {

double luminance(const QColor& colour)
{
    const auto linear = [](double value) {
        return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

double contrast(const QColor& first, const QColor& second)
{
    const double a = luminance(first);
    const double b = luminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

class AppearanceTest : public ::testing::Test {
protected:
    void TearDown() override { QApplication::setPalette(m_before); }

    const QPalette m_before = QApplication::palette();
};

TEST_F(AppearanceTest, DarkUnlessTheDesktopIsLight)
{
    const struct {
        ColorScheme scheme;
        bool dark;
    } cases[] = {{ColorScheme::NoPreference, true}, {ColorScheme::Dark, true}, {ColorScheme::Light, false}};
    for (const auto& c : cases) {
        Appearance::apply(c.scheme);
        const QPalette palette = QApplication::palette();
        EXPECT_EQ(palette.color(QPalette::Window).lightness() < 128, c.dark) << static_cast<int>(c.scheme);
        EXPECT_EQ(palette.color(QPalette::WindowText).lightness() > 128, c.dark) << static_cast<int>(c.scheme);
        const auto* style = qobject_cast<LumidockStyle*>(QApplication::style());
        ASSERT_NE(style, nullptr);
        EXPECT_EQ(style->baseStyle()->name(), QStringLiteral("fusion"));
    }
    // A change of scheme keeps the style the windows already have.
    QStyle* style = QApplication::style();
    Appearance::apply(ColorScheme::Dark);
    EXPECT_EQ(QApplication::style(), style);
}

// Every role set on its own (none left to Qt's defaults for another desktop), text that reads (4.5:1) on the window,
// the fields, the buttons and the selection, secondary text that reads too, and a focus mark that stands out (3:1)
// from each surface it lies on, the selection included.
TEST_F(AppearanceTest, EachPaletteIsCompleteAndReads)
{
    const QList<QPalette::ColorRole> roles = {
        QPalette::Window,        QPalette::WindowText,  QPalette::Base,
        QPalette::AlternateBase, QPalette::Text,        QPalette::PlaceholderText,
        QPalette::Button,        QPalette::ButtonText,  QPalette::Light,
        QPalette::Midlight,      QPalette::Mid,         QPalette::Dark,
        QPalette::Shadow,        QPalette::Highlight,   QPalette::HighlightedText,
        QPalette::Link,          QPalette::ToolTipBase, QPalette::ToolTipText,
        QPalette::BrightText,    QPalette::LinkVisited,
    };
    const struct {
        const char* name;
        QPalette palette;
    } palettes[] = {{"dark", Appearance::darkPalette()}, {"light", Appearance::lightPalette()}};
    for (const auto& sample : palettes) {
        SCOPED_TRACE(sample.name);
        const QPalette& palette = sample.palette;
        for (const QPalette::ColorRole role : roles) {
            EXPECT_TRUE(palette.isBrushSet(QPalette::Active, role)) << role;
        }
        const auto c = [&palette](QPalette::ColorRole role) { return palette.color(QPalette::Active, role); };
        EXPECT_GE(contrast(c(QPalette::WindowText), c(QPalette::Window)), 4.5);
        EXPECT_GE(contrast(c(QPalette::Text), c(QPalette::Base)), 4.5);
        EXPECT_GE(contrast(c(QPalette::ButtonText), c(QPalette::Button)), 4.5);
        // A selected row's label (the scene list's) is text too: the dark palette's accent, kept for links, stood at
        // 3.7:1 under it.
        EXPECT_GE(contrast(c(QPalette::HighlightedText), c(QPalette::Highlight)), 4.5);
        EXPECT_GE(contrast(c(QPalette::Link), c(QPalette::Base)), 4.5);
        EXPECT_GE(contrast(c(QPalette::ToolTipText), c(QPalette::ToolTipBase)), 4.5);
        // The secondary text is also small text (a window's hints and notes, the set-up tiles' subtitles, a slider's
        // mark): it reads on every surface it is drawn on.
        for (const QColor& surface :
             {c(QPalette::Window), c(QPalette::Base), c(QPalette::AlternateBase), c(QPalette::Button),
              NamedColors::color(QStringLiteral("backgroundViewBackground"), palette)}) {
            EXPECT_GE(contrast(c(QPalette::PlaceholderText), surface), 4.5)
                << "secondary text " << c(QPalette::PlaceholderText).name().toStdString() << " on "
                << surface.name().toStdString();
        }
        EXPECT_GE(contrast(palette.color(QPalette::Disabled, QPalette::WindowText), c(QPalette::Window)), 2.0);

        const QColor focus = LumidockStyle::focusMarkColor(palette);
        for (const QColor& surface :
             {c(QPalette::Window), c(QPalette::Base), c(QPalette::AlternateBase), c(QPalette::Button),
              c(QPalette::Midlight), NamedColors::color(QStringLiteral("backgroundViewBackground"), palette)}) {
            EXPECT_GE(contrast(focus, surface), 3.0)
                << "focus " << focus.name().toStdString() << " on " << surface.name().toStdString();
        }
        const QColor onSelection = LumidockStyle::focusMarkColor(palette, c(QPalette::Highlight));
        EXPECT_GE(contrast(onSelection, c(QPalette::Highlight)), 3.0)
            << "focus " << onSelection.name().toStdString() << " on the selection";
    }
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
