#pragma once

#include <QColor>
#include <QPalette>
#include <QProxyStyle>

// The program's style: Fusion, which follows the palette on every desktop, with the frame of a check box and the mark
// of the keyboard's focus drawn so that they stand out from the window on a dark palette as on a light one. Fusion
// frames a check box a shade darker than the window, which on a dark window is darker still: an unchecked box was a
// black square on black; and it marks the focus with a translucent tint of the accent, about 1.4:1 against a dark
// row. Every focus mark here is a solid ring in the focus colour, at least 3:1 against the window, the fields and the
// buttons of either palette; on a selected item of a list, whose highlight is of the focus colour's kind, the ring
// takes the selection's text colour instead.
class LumidockStyle final : public QProxyStyle {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LumidockStyle)

public:
    LumidockStyle();
    ~LumidockStyle() override;

    // The frame of a check box on the palette: halfway between the window and its text.
    static QColor checkBoxFrameColor(const QPalette& palette, QPalette::ColorGroup group);

    // The colour of the keyboard focus's mark on the palette.
    static QColor focusMarkColor(const QPalette& palette);
    // The colour of the mark drawn on the background: the focus colour where it stands out from it (3:1), else the
    // palette's highlighted text (on a selected item, whose highlight is the accent the focus colour is made from),
    // else its text, else whichever of them stands out most.
    static QColor focusMarkColor(const QPalette& palette, const QColor& background);
    // The focus mark: a ring just inside the rectangle, rounded as a button's corners, in the colour for the
    // background it lies on (the window's surfaces when none is given). Controls that draw themselves draw their
    // focus with it.
    static void drawFocusMark(QPainter& painter, const QRectF& rect, const QPalette& palette,
                              const QColor& background = QColor());
    // The focus mark over content of every colour (a colour field): no one colour stands out from all of them, so the
    // mark lies on a band of the window's colour just inside the rectangle, and stands out from that.
    static void drawFocusMarkOverContent(QPainter& painter, const QRectF& rect, const QPalette& palette);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    // Push buttons and tabs, whose focus Fusion shows only by the tint of their outline, get the mark around them.
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    // So do pop-ups.
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
};
