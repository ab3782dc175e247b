#pragma once

#include <QColor>
#include <QPalette>
#include <QProxyStyle>

// The program's style: Fusion, which follows the palette on every desktop, with the frame of a check box drawn so
// that it stands out from the window on a dark palette as on a light one. Fusion frames a check box a shade darker
// than the window, which on a dark window is darker still: an unchecked box was a black square on black.
class LumidockStyle final : public QProxyStyle {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LumidockStyle)

public:
    LumidockStyle();
    ~LumidockStyle() override;

    // The frame of a check box on the palette: halfway between the window and its text.
    static QColor checkBoxFrameColor(const QPalette& palette, QPalette::ColorGroup group);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};
