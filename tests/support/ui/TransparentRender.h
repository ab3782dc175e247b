#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

// A widget's own drawing (and its children's) on a transparent image at scale 1, without the window background,
// so that tests read exactly the colours the widget paints and see where it paints nothing.
inline QImage renderTransparent(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// True when each channel differs by at most the tolerance (antialiasing and rounding move colours slightly).
inline bool colorsClose(const QColor& actual, const QColor& expected, int tolerance = 3)
{
    return std::abs(actual.red() - expected.red()) <= tolerance &&
           std::abs(actual.green() - expected.green()) <= tolerance &&
           std::abs(actual.blue() - expected.blue()) <= tolerance &&
           std::abs(actual.alpha() - expected.alpha()) <= tolerance;
}
