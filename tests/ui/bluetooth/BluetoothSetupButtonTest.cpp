/*
 * Checks a tile-shaped button on three levels: the static functions that work out its layout,
 * colours and size, the live widget with its hover, clicks and accessibility, and the pixels it
 * draws. The static functions take plain numbers, so most of their cases need no widget. The pixel
 * checks rely on the same layout: the contrast test calls it to find the subtitle's line, and the
 * icon test samples at places that follow from it.
 */
#include "ui/bluetooth/BluetoothSetupButton.h"
#include "tests/support/ui/ThemePalettes.h"
#include "ui/kit/ColorContrast.h"

#include <QAccessible>
#include <QApplication>
#include <QFontMetrics>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

TEST(BluetoothSetupButton, LayoutPlacesImageTitleAndSubtitle)
{
    const QRectF bounds(0, 0, 200, 150);
    struct Case {
        const char* name;
        std::optional<QSizeF> image;
        std::optional<double> subtitleHeight;
        std::optional<QRectF> imageRect;
        QRectF title;
        std::optional<QRectF> subtitle;
    };
    // The image is centred, (200 - 32) / 2 = 84, and starts 24 down. The title comes 22 below the
    // image's bottom edge, 24 + 40 + 22 = 86, or 22 below the top without one. The subtitle
    // follows 14 under the title: 86 + 16 + 14 = 116.
    const Case cases[] = {
        {"image, no subtitle", QSizeF(32, 40), std::nullopt, QRectF(84, 24, 32, 40), QRectF(0, 86, 200, 16),
         std::nullopt},
        {"no image", std::nullopt, std::nullopt, std::nullopt, QRectF(0, 22, 200, 16), std::nullopt},
        {"subtitle", QSizeF(32, 40), 14.0, QRectF(84, 24, 32, 40), QRectF(0, 86, 200, 16), QRectF(0, 116, 200, 14)},
    };
    for (const Case& c : cases) {
        const BluetoothSetupButton::Layout layout = BluetoothSetupButton::layout(bounds, c.image, 16, c.subtitleHeight);
        EXPECT_EQ(layout.image, c.imageRect) << c.name;
        EXPECT_EQ(layout.title, c.title) << c.name;
        EXPECT_EQ(layout.subtitle, c.subtitle) << c.name;
    }
    // Squeezed below its size hint, the tile keeps its title and subtitle inside.
    const BluetoothSetupButton::Layout small =
        BluetoothSetupButton::layout(QRectF(0, 0, 100, 30), QSizeF(32, 40), 16, 14.0);
    EXPECT_EQ(small.title, QRectF(0, 14, 100, 16));
    EXPECT_EQ(small.subtitle, QRectF(0, 0, 100, 14));
}

TEST(BluetoothSetupButton, PressedTileIsDarker)
{
    const QColor text(10, 20, 30);
    const QColor secondary(90, 90, 95);
    // Compared in whole percent, because QColor stores alpha in limited steps and does not give
    // back exactly the fraction it was set to.
    const auto alpha = [](const QColor& c) { return std::lround(c.alphaF() * 100); };
    const BluetoothSetupButton::Colors idle = BluetoothSetupButton::colors(text, secondary, false);
    const BluetoothSetupButton::Colors pressed = BluetoothSetupButton::colors(text, secondary, true);
    EXPECT_EQ(idle.subtitle, secondary);
    EXPECT_EQ(alpha(idle.stroke), 10);
    EXPECT_EQ(alpha(idle.fill), 5);
    EXPECT_EQ(alpha(pressed.subtitle), 100);
    EXPECT_EQ(alpha(pressed.stroke), 20);
    EXPECT_EQ(alpha(pressed.fill), 10);
    // rgb() leaves the alpha out, so this says that the fill is the text's colour, merely more
    // transparent.
    EXPECT_EQ(idle.fill.rgb(), text.rgb());
}

// A tile's subtitle is small text: as drawn, it reads (4.5:1) on the tile, whose fill darkens the window under it, on
// both themes. Its thin strokes, drawn lighter than their colour, stood at 4.4:1 on the light theme.
TEST(BluetoothSetupButton, TheSubtitleReadsOnItsTileOnDarkAndLightThemes)
{
    // The palette belongs to the whole application, so it is put back at the end; later tests
    // would otherwise run under the last theme.
    const QPalette before = QApplication::palette();
    for (const ThemePalette& theme : themePalettes()) {
        SCOPED_TRACE(theme.name.toStdString());
        applyThemePalette(theme.palette);
        QWidget window;
        // A child of the window, which therefore deletes it and draws it over its own background;
        // the translucent fill has its real colour only there.
        auto* tile = new BluetoothSetupButton(&window);
        tile->setText(QStringLiteral("Bluetooth"));
        tile->setSubtitle(QStringLiteral("Pair via Bluetooth"));
        tile->setIcon(QIcon(QPixmap(48, 48)));
        tile->setIconSize(QSize(48, 48));
        tile->resize(167, 144);
        window.resize(tile->size());
        // As the window draws on the screen: its background, then the tile.
        QPixmap drawn(window.size());
        // A new pixmap's pixels are undefined until it is filled.
        drawn.fill(Qt::transparent);
        window.render(&drawn);
        const QImage image = drawn.toImage();
        const double subtitleHeight = QFontMetrics(tile->subtitleFont()).height();
        // The same function and measurements the tile is laid out with give the line's place.
        // Cutting it to the image keeps the pixel reads below in range.
        const QRect subtitle = BluetoothSetupButton::layout(QRectF(tile->rect()), QSizeF(48, 48),
                                                            tile->fontMetrics().height(), subtitleHeight)
                                   .subtitle.value_or(QRectF())
                                   .toAlignedRect()
                                   .intersected(image.rect());
        ASSERT_FALSE(subtitle.isEmpty());
        // The tile is the commonest colour of the line; the text's strongest pixel stands out most from it.
        QHash<QRgb, int> counts;
        for (int y = subtitle.top(); y <= subtitle.bottom(); ++y) {
            for (int x = subtitle.left(); x <= subtitle.right(); ++x) {
                ++counts[image.pixel(x, y)];
            }
        }
        // If no pixel has the value 0, its count reads as 0 and the first colour looked at
        // replaces it.
        QRgb ground = 0;
        for (auto count = counts.cbegin(); count != counts.cend(); ++count) {
            if (count.value() > counts.value(ground)) {
                ground = count.key();
            }
        }
        // 1 is the lowest contrast there is, two equal colours. A subtitle that is not drawn
        // leaves it there and fails.
        double strongest = 1.0;
        for (auto count = counts.cbegin(); count != counts.cend(); ++count) {
            strongest = std::max(strongest, ColorContrast::ratio(QColor(count.key()), QColor(ground)));
        }
        EXPECT_GE(strongest, ColorContrast::leastForText) << QColor(ground).name().toStdString();
    }
    QApplication::setPalette(before);
}

TEST(BluetoothSetupButton, IntrinsicSizeMakesRoomForTheSubtitle)
{
    EXPECT_EQ(BluetoothSetupButton::intrinsicSize(QSize(80, 30), std::nullopt), QSize(80, 30));
    // The wider of button and subtitle plus 48, so 120 + 48 = 168 here and 80 + 48 = 128 below,
    // where the subtitle is the narrower. The height is 30 + 14 + 80 = 124 in both.
    EXPECT_EQ(BluetoothSetupButton::intrinsicSize(QSize(80, 30), QSize(120, 14)), QSize(168, 124));
    EXPECT_EQ(BluetoothSetupButton::intrinsicSize(QSize(80, 30), QSize(50, 14)), QSize(128, 124));
}

TEST(BluetoothSetupButton, SizeHintFollowsTheSubtitle)
{
    BluetoothSetupButton tile;
    tile.setText(QStringLiteral("Key Light"));
    // A flat button with the same text is the yardstick: without a subtitle the tile must be
    // exactly as large, and with one its size is worked out from this button's.
    QPushButton plain(QStringLiteral("Key Light"));
    plain.setFlat(true);
    EXPECT_EQ(tile.sizeHint(), plain.sizeHint());
    tile.setSubtitle(QStringLiteral("Set up a new light"));
    const QFontMetrics metrics(tile.subtitleFont());
    const QSize subtitle(metrics.horizontalAdvance(QStringLiteral("Set up a new light")), metrics.height());
    EXPECT_EQ(tile.sizeHint(), BluetoothSetupButton::intrinsicSize(plain.sizeHint(), subtitle));
    EXPECT_LT(tile.subtitleFont().pointSizeF(), tile.font().pointSizeF());
    EXPECT_FALSE(tile.subtitleFont().bold());
}

TEST(BluetoothSetupButton, HoverClickKeyboardAndAccessibility)
{
    BluetoothSetupButton tile;
    tile.setText(QStringLiteral("Strip"));
    tile.setSubtitle(QStringLiteral("Colour strips"));
    tile.resize(tile.sizeHint());
    // Enter and leave are sent straight to the tile, so the result does not depend on where the
    // real pointer is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&tile, &enter);
    EXPECT_TRUE(tile.isMouseOver());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&tile, &leave);
    EXPECT_FALSE(tile.isMouseOver());

    QSignalSpy clicked(&tile, &QPushButton::clicked);
    QTest::mouseClick(&tile, Qt::LeftButton);
    // The space bar presses a focused or directly addressed button like the mouse does, hence two
    // clicks in all.
    QTest::keyClick(&tile, Qt::Key_Space);
    EXPECT_EQ(clicked.count(), 2);

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&tile);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Button);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Strip"));
    EXPECT_EQ(accessible->text(QAccessible::Description), QStringLiteral("Colour strips"));
}

TEST(BluetoothSetupButton, DrawsImageAboveTheTitle)
{
    BluetoothSetupButton tile;
    QPixmap image(32, 32);
    image.fill(Qt::red);
    tile.setIcon(QIcon(image));
    tile.setIconSize(QSize(32, 32));
    tile.setText(QStringLiteral("Key Light"));
    tile.resize(200, 150);
    QImage rendered(tile.size(), QImage::Format_ARGB32);
    rendered.fill(Qt::transparent);
    // DrawChildren alone leaves out the window background, so what is not painted by the tile
    // stays transparent.
    tile.render(&rendered, QPoint(), QRegion(), QWidget::DrawChildren);
    // The 32 x 32 image lies from x 84 to 116 and from y 24 to 56, so this point is well inside
    // it.
    const QColor inImage = rendered.pixelColor(100, 40);
    EXPECT_GT(inImage.red(), 200);
    EXPECT_LT(inImage.green(), 60);
    EXPECT_LT(rendered.pixelColor(100, 20).red(), 200); // above the image's top edge at 24
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
