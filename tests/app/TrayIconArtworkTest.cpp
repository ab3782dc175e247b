#include "app/TrayIconArtwork.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {
namespace LUMIDOCK_UNITY_ID {

// The WCAG contrast ratio of two colours, 1 (none) to 21 (black on white).
double contrast(const QColor& first, const QColor& second)
{
    const auto luminance = [](const QColor& colour) {
        const auto channel = [](double value) {
            return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
    };
    const double a = luminance(first);
    const double b = luminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// How many of the icon's pixels stand out from a panel of the colour, drawn on it as the tray draws it.
int pixelsStandingOut(const QImage& icon, const QColor& panel)
{
    QImage drawn(icon.size(), QImage::Format_RGB32);
    drawn.setDevicePixelRatio(icon.devicePixelRatio());
    drawn.fill(panel);
    QPainter painter(&drawn);
    painter.drawImage(QPoint(0, 0), icon);
    painter.end();
    int count = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            if (contrast(drawn.pixelColor(x, y), panel) >= 4.5) {
                ++count;
            }
        }
    }
    return count;
}

// A panel may be light or dark, and the program cannot know which: the icon reads on both, badged or not.
TEST(TrayIconArtworkTest, ReadsOnLightAndDarkPanels)
{
    for (const bool badged : {false, true}) {
        for (const qreal ratio : {1.0, 2.0}) {
            const QImage icon = TrayIconArtwork::image(badged, ratio);
            ASSERT_EQ(icon.size(), QSize(22, 22) * ratio);
            // The glyph's strokes cover about fifty pixels of a 22-pixel icon.
            const int strokes = static_cast<int>(40 * ratio * ratio);
            for (const QColor& panel :
                 {QColor(Qt::white), QColor(0xEF, 0xEF, 0xEF), QColor(0x30, 0x30, 0x30), QColor(Qt::black)}) {
                EXPECT_GE(pixelsStandingOut(icon, panel), strokes)
                    << (badged ? "badged" : "plain") << " at " << ratio << " on " << panel.name().toStdString();
            }
        }
    }
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
