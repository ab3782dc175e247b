#include "ui/firmware/StepTextLabel.h"

#include <QEvent>
#include <QFocusEvent>

namespace {

// More than the widths the layouts of one sheet ask for; a sheet resized by hand starts again beyond it.
constexpr qsizetype measuredWidths = 8;

} // namespace

StepTextLabel::StepTextLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
}

StepTextLabel::~StepTextLabel() = default;

int StepTextLabel::heightForWidth(int width) const
{
    if (m_measuredText != text() || m_heights.size() >= measuredWidths) {
        m_measuredText = text();
        m_heights.clear();
    }
    const auto known = m_heights.constFind(width);
    if (known != m_heights.cend()) {
        return *known;
    }
    const int height = QLabel::heightForWidth(width);
    m_heights.insert(width, height);
    return height;
}

void StepTextLabel::changeEvent(QEvent* event)
{
    // What the text measures depends on the font, which the style and the screen also set.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange ||
        event->type() == QEvent::ContentsRectChange) {
        m_heights.clear();
    }
    QLabel::changeEvent(event);
}

void StepTextLabel::focusInEvent(QFocusEvent* event)
{
    if (event->reason() == Qt::MouseFocusReason || hasSelectedText()) {
        QLabel::focusInEvent(event);
    } else {
        QFrame::focusInEvent(event);
    }
}

void StepTextLabel::focusOutEvent(QFocusEvent* event)
{
    if (hasSelectedText()) {
        QLabel::focusOutEvent(event);
    } else {
        QFrame::focusOutEvent(event);
    }
}
