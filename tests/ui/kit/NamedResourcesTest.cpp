/*
 * Checks the lookup of images and colours by name: that the known names give something visible and
 * that unknown names or unusable sizes give a null or invalid result. The image tests render
 * pixmaps and inspect their pixels, since a pixmap can be non-null and still be blank. Tints are
 * checked by comparing renderings, and icons by changing a widget's palette after the icon was
 * made. The colour tests ask for the same names under a light and a dark window.
 */
#include "tests/support/LogCapture.h"
#include "ui/kit/NamedColors.h"
#include "ui/kit/NamedImages.h"

#include <QIcon>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

// Counts pixels with any coverage, alpha 1 to 255, so a shape made only of soft edges still counts
// as drawn.
int opaquePixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        }
    }
    return count;
}

TEST(NamedImagesTest, EveryImageDrawsAtBothPixelRatios)
{
    ASSERT_FALSE(NamedImages::names().isEmpty());
    for (const QString& name : NamedImages::names()) {
        for (const qreal ratio : {1.0, 2.0}) {
            const QPixmap pixmap = NamedImages::pixmap(name, QSize(20, 16), ratio);
            ASSERT_FALSE(pixmap.isNull()) << name.toStdString();
            // The size asked for is in device-independent units: at ratio 2 the pixmap holds 40 by
            // 32 pixels and still reports 20 by 16 below.
            EXPECT_EQ(pixmap.size(), QSize(20, 16) * ratio) << name.toStdString();
            EXPECT_EQ(pixmap.deviceIndependentSize(), QSizeF(20, 16)) << name.toStdString();
            EXPECT_GT(opaquePixels(pixmap.toImage()), 0) << name.toStdString() << " is empty at " << ratio;
        }
        EXPECT_FALSE(NamedImages::icon(name).pixmap(QSize(24, 24)).isNull()) << name.toStdString();
    }
}

TEST(NamedImagesTest, ATintRecoloursTheShapesAndKeepsTheirCoverage)
{
    const QColor tint(10, 200, 30);
    const QImage plain = NamedImages::pixmap(QStringLiteral("checkmark"), QSize(32, 32), 2).toImage();
    const QImage tinted = NamedImages::pixmap(QStringLiteral("checkmark"), QSize(32, 32), 2, tint).toImage();
    ASSERT_EQ(plain.size(), tinted.size());
    int fullyCovered = 0;
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            const QRgb before = plain.pixel(x, y);
            const QRgb after = tinted.pixel(x, y);
            ASSERT_EQ(qAlpha(after), qAlpha(before)) << x << "," << y;
            // Colour is compared only at full coverage, because partly transparent pixels can lose
            // precision when their channels are stored premultiplied by alpha.
            if (qAlpha(after) == 255) {
                ++fullyCovered;
                ASSERT_EQ(QColor(after), tint) << x << "," << y;
            }
        }
    }
    // Without a fully covered pixel the colour check above would never have run, and the test
    // would pass having proved nothing about the tint.
    EXPECT_GT(fullyCovered, 0);
    // The untinted image is the artwork's own black, not the tint.
    EXPECT_NE(plain, tinted);
}

TEST(NamedImagesTest, ATintLeavesTheColouredPartsOfATemplateImage)
{
    // The gear takes the tint; the update badge stays red on any theme.
    const QString name = QStringLiteral("devicesettings_update");
    ASSERT_TRUE(NamedImages::isTemplate(name));
    const QImage image = NamedImages::pixmap(name, QSize(32, 32), 1, QColor(Qt::white)).toImage();
    int white = 0;
    int red = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() == 255) {
                white += pixel == QColor(Qt::white) ? 1 : 0;
                // White has a red channel of 255 too; the limit on green keeps tinted pixels out
                // of this count.
                red += pixel.red() > 200 && pixel.green() < 100 ? 1 : 0;
            }
        }
    }
    EXPECT_GT(white, 0);
    EXPECT_GT(red, 0);
    EXPECT_FALSE(NamedImages::isTemplate(QStringLiteral("yellow_failure_icon")));
}

TEST(NamedImagesTest, AnIconFollowsThePaletteOfItsWidget)
{
    QWidget button;
    // The icon is made once, before the palettes below are set, so it has to look up its colour
    // when it is drawn rather than when it is created.
    const QIcon icon = NamedImages::icon(QStringLiteral("checkmark"), &button, QPalette::ButtonText);
    // The colour of the stroke's middle, where the mark covers its pixel whole.
    const auto strokeColour = [&icon](QIcon::Mode mode) {
        // This spot must stay wholly inside the stroke: changed artwork that covers it only partly
        // would break the exact colour comparisons.
        return icon.pixmap(QSize(32, 32), 1.0, mode).toImage().pixelColor(19, 16);
    };
    for (const QColor& text : {QColor(Qt::white), QColor(20, 30, 40)}) {
        QPalette palette = button.palette();
        palette.setColor(QPalette::Active, QPalette::ButtonText, text);
        // A colour unlike either text colour shows that the disabled icon reads the Disabled group
        // and is not a faded version of the normal one.
        palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(128, 0, 0));
        button.setPalette(palette);
        EXPECT_EQ(strokeColour(QIcon::Normal), text);
        EXPECT_EQ(strokeColour(QIcon::Disabled), QColor(128, 0, 0));
    }
}

TEST(NamedImagesTest, AnUnknownNameDrawsNothingAndIsLoggedOnce)
{
    // The capture has to exist before the first lookup, as the one message expected may be logged
    // there.
    const LogCapture log;
    // The second name would lead to a real image if names were treated as paths; it must be
    // refused like any unknown name.
    for (const QString& name : {QStringLiteral("noSuchImage"), QStringLiteral("../images/checkmark"), QString()}) {
        EXPECT_FALSE(NamedImages::contains(name)) << name.toStdString();
        EXPECT_TRUE(NamedImages::pixmap(name, QSize(16, 16), 1).isNull()) << name.toStdString();
        EXPECT_TRUE(NamedImages::icon(name).isNull()) << name.toStdString();
    }
    // One more request for the same name, after those in the loop, must not add a second message.
    NamedImages::pixmap(QStringLiteral("noSuchImage"), QSize(16, 16), 1);
    Logger::flush();
    EXPECT_EQ(log.count(QStringLiteral("no image named \"noSuchImage\"")), 1);
}

TEST(NamedImagesTest, AnEmptySizeOrBadRatioDrawsNothing)
{
    const QString name = QStringLiteral("checkmark");
    EXPECT_TRUE(NamedImages::pixmap(name, QSize(0, 16), 1).isNull());
    EXPECT_TRUE(NamedImages::pixmap(name, QSize(-4, -4), 1).isNull());
    EXPECT_TRUE(NamedImages::pixmap(name, QSize(16, 16), 0).isNull());
    // NaN needs its own case because each ordered comparison with it is false, so a test such as
    // ratio <= 0 would let it through.
    EXPECT_TRUE(NamedImages::pixmap(name, QSize(16, 16), std::numeric_limits<qreal>::quiet_NaN()).isNull());
}

TEST(NamedColorsTest, KnownNamesHaveAColourAndOthersNone)
{
    ASSERT_FALSE(NamedColors::names().isEmpty());
    // The two palettes are alike except for Window, so any difference in the results below comes
    // from that role alone.
    QPalette light;
    light.setColor(QPalette::Window, QColor(0xEF, 0xEF, 0xEF));
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x2B, 0x2B, 0x2D));
    for (const QString& name : NamedColors::names()) {
        EXPECT_TRUE(NamedColors::color(name).isValid()) << name.toStdString();
        EXPECT_TRUE(NamedColors::color(name, light).isValid()) << name.toStdString();
        EXPECT_TRUE(NamedColors::color(name, dark).isValid()) << name.toStdString();
    }
    // A grey ring is darker on a light window than on a dark one.
    const QString ring = QStringLiteral("emptyFavoriteCircleColor");
    EXPECT_LT(NamedColors::color(ring, light).lightness(), NamedColors::color(ring, dark).lightness());
    EXPECT_TRUE(NamedColors::names().contains(QStringLiteral("selectedFavoriteColor")));
    EXPECT_FALSE(NamedColors::color(QStringLiteral("noSuchColor")).isValid());
    EXPECT_FALSE(NamedColors::color(QString()).isValid());
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
