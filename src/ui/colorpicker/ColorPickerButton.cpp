/*
 * Paints the normal tool button and, while selected, a thin frame on top; setSelected() touches
 * this button alone, so its owner has to deselect the others.
 */
#include "ui/colorpicker/ColorPickerButton.h"

#include "ui/kit/NamedColors.h"

#include <QPainter>

ColorPickerButton::ColorPickerButton(int tag, QWidget* parent) : QToolButton(parent), m_tag(tag)
{
    setAutoRaise(true);
    setFocusPolicy(Qt::StrongFocus);
}

void ColorPickerButton::setSelected(bool selected)
{
    m_isSelected = selected;
    update();
}

void ColorPickerButton::paintEvent(QPaintEvent* event)
{
    QToolButton::paintEvent(event);
    if (!m_isSelected) {
        return;
    }
    QPainter painter(this);
    painter.setPen(QPen(NamedColors::color(QStringLiteral("colorPickerTypeFrame")), 1.0));
    painter.setBrush(Qt::NoBrush);
    // The inset keeps the pen's full width inside the widget.
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}
