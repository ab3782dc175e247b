/*
 * Draws a button as a tile and works out the size it asks for. The pure helpers layout(), colors()
 * and intrinsicSize() take plain measurements and return positions, colours and sizes; sizeHint()
 * and paintEvent() feed them the widget's real values. subtitleSize() serves both, so the room
 * asked for and the place drawn in come from the same measurement. setSubtitle() is the one way
 * the subtitle changes, and it asks for a new layout as well as a repaint.
 */
#include "ui/bluetooth/BluetoothSetupButton.h"
#include "ui/kit/LumidockStyle.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// Used for the title when there is no image above it.
constexpr double firstLineTop = 22.0;
constexpr double imageTop = 24.0;
constexpr double imageToTitle = 22.0;
constexpr double subtitleBottomMargin = 20.0;
constexpr double outlineRadius = 6.0;
constexpr int extraWidth = 48;
constexpr int extraHeight = 80;
constexpr double subtitleSizeReduction = 2.0;

// Replaces the colour's own alpha rather than multiplying it, so a half-transparent text colour
// gives the same tile tints as an opaque one.
QColor withAlpha(const QColor& colour, double alpha)
{
    QColor result = colour.toRgb();
    result.setAlphaF(static_cast<float>(alpha));
    return result;
}

} // namespace

BluetoothSetupButton::BluetoothSetupButton(QWidget* parent) : QPushButton(parent)
{
    setFlat(true);
}

BluetoothSetupButton::~BluetoothSetupButton() = default;

void BluetoothSetupButton::setSubtitle(const std::optional<QString>& subtitle)
{
    m_subtitle = subtitle;
    setAccessibleDescription(subtitle.value_or(QString()));
    // The size hint depends on the subtitle, so the parent layout has to ask for it again; a
    // repaint alone would keep the old size.
    updateGeometry();
    update();
}

QFont BluetoothSetupButton::subtitleFont() const
{
    QFont subtitle = font();
    subtitle.setBold(false);
    // setPointSizeF() needs a size above zero, hence the floor of 1: a 13 point title gives 11, a
    // 2.5 point one gives 1.
    subtitle.setPointSizeF(std::max(1.0, subtitle.pointSizeF() - subtitleSizeReduction));
    return subtitle;
}

// Stacks the image and title from the top and hangs the subtitle from the bottom. In a tile 180
// high with a 64 high image, the image spans 24 to 88 and the title starts at 110; a subtitle 14
// high starts at 180 - 14 - 20 = 146.
BluetoothSetupButton::Layout BluetoothSetupButton::layout(const QRectF& bounds, const std::optional<QSizeF>& imageSize,
                                                          double titleHeight,
                                                          const std::optional<double>& subtitleHeight)
{
    Layout result;
    double y = firstLineTop;
    if (imageSize) {
        const QRectF image(bounds.center().x() - imageSize->width() / 2.0, bounds.top() + imageTop, imageSize->width(),
                           imageSize->height());
        result.image = image;
        y = image.bottom() + imageToTitle;
    }
    // A tile laid out smaller than its size hint keeps its lines inside its bounds.
    const auto inside = [&bounds](double top, double height) {
        // The outer max wins when a line is taller than the tile: it then starts at the top edge
        // and runs over the bottom.
        return std::max(bounds.top(), std::min(top, bounds.bottom() - height));
    };
    result.title = QRectF(0, inside(y, titleHeight), bounds.width(), titleHeight);
    if (subtitleHeight) {
        const double top = bounds.bottom() - *subtitleHeight - subtitleBottomMargin;
        result.subtitle = QRectF(0, inside(top, *subtitleHeight), bounds.width(), *subtitleHeight);
    }
    return result;
}

BluetoothSetupButton::Colors BluetoothSetupButton::colors(const QColor& textColor, const QColor& secondaryTextColor,
                                                          bool highlighted)
{
    if (highlighted) {
        return {textColor.toRgb(), withAlpha(textColor, 0.2), withAlpha(textColor, 0.1)};
    }
    return {secondaryTextColor.toRgb(), withAlpha(textColor, 0.1), withAlpha(textColor, 0.05)};
}

QSize BluetoothSetupButton::intrinsicSize(const QSize& standard, const std::optional<QSize>& subtitleSize)
{
    if (!subtitleSize) {
        return standard;
    }
    // A standard size of 120 by 72 with a subtitle of 150 by 14 gives 150 + 48 = 198 by 72 + 14 +
    // 80 = 166.
    return {std::max(subtitleSize->width(), standard.width()) + extraWidth,
            standard.height() + subtitleSize->height() + extraHeight};
}

std::optional<QSize> BluetoothSetupButton::subtitleSize() const
{
    if (!m_subtitle) {
        return std::nullopt;
    }
    const QFontMetrics metrics(subtitleFont());
    return QSize(metrics.horizontalAdvance(*m_subtitle), metrics.height());
}

QSize BluetoothSetupButton::sizeHint() const
{
    return intrinsicSize(QPushButton::sizeHint(), subtitleSize());
}

void BluetoothSetupButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    const QColor text = palette().color(QPalette::ButtonText);
    const Colors tile = colors(text, palette().color(QPalette::PlaceholderText), isDown());
    const std::optional<QSize> subtitleBox = subtitleSize();
    const bool hasImage = !icon().isNull();
    // The subtitle's width is not passed on: each text line gets the tile's full width and is
    // centred by drawText().
    const Layout parts =
        layout(bounds, hasImage ? std::optional<QSizeF>(iconSize()) : std::nullopt, fontMetrics().height(),
               subtitleBox ? std::optional<double>(subtitleBox->height()) : std::nullopt);

    if (parts.image) {
        const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
        icon().paint(&painter, parts.image->toAlignedRect(), Qt::AlignCenter, mode);
    }
    painter.setPen(text);
    painter.setFont(font());
    painter.drawText(parts.title, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, this->text());
    if (parts.subtitle && m_subtitle) {
        painter.setPen(tile.subtitle);
        painter.setFont(subtitleFont());
        painter.drawText(*parts.subtitle, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, *m_subtitle);
    }
    // The translucent fill lies over the contents, so a pressed tile darkens as a whole.
    QPainterPath outline;
    // Half a unit inwards, the one unit wide pen stays wholly inside the widget instead of being
    // cut at its edges.
    outline.addRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), outlineRadius, outlineRadius);
    painter.strokePath(outline, QPen(tile.stroke, 1.0));
    painter.fillPath(outline, tile.fill);
    if (hasFocus()) {
        LumidockStyle::drawFocusMark(painter, bounds, palette());
    }
}

void BluetoothSetupButton::enterEvent(QEnterEvent* event)
{
    m_isMouseOver = true;
    update();
    QPushButton::enterEvent(event);
}

void BluetoothSetupButton::leaveEvent(QEvent* event)
{
    m_isMouseOver = false;
    update();
    QPushButton::leaveEvent(event);
}
