#include "ui/kit/SelectableText.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace {

// Room for the focus mark around the text, so that it never covers a letter.
constexpr int markRoom = 3;

} // namespace

SelectableText::SelectableText(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFocusPolicy(Qt::StrongFocus);
    setContentsMargins(markRoom, markRoom, markRoom, markRoom);
}

SelectableText::~SelectableText() = default;

void SelectableText::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    if (!hasFocus()) {
        return;
    }
    QPainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}
