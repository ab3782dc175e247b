#include "ui/devicelist/RowStack.h"

#include <QChildEvent>
#include <QEvent>
#include <QResizeEvent>

#include <algorithm>

namespace {

int heightOf(const QWidget& row)
{
    // Rows mostly have a fixed height, which asks their layouts nothing.
    if (row.minimumHeight() == row.maximumHeight()) {
        return row.minimumHeight();
    }
    return std::clamp(row.sizeHint().height(), row.minimumHeight(), row.maximumHeight());
}

} // namespace

RowStack::RowStack(int spacing, QWidget* parent) : QWidget(parent), m_spacing(spacing)
{
    // The rows are north-west aligned: a stack that grows or shrinks draws only what it gained.
    setAttribute(Qt::WA_StaticContents);
}

RowStack::~RowStack() = default;

qsizetype RowStack::indexOf(const QWidget* row) const
{
    return m_rows.indexOf(row);
}

void RowStack::insertRow(qsizetype index, QWidget* row)
{
    index = std::clamp<qsizetype>(index, 0, m_rows.size());
    if (row->parentWidget() != this) {
        row->setParent(this);
    }
    m_rows.insert(index, row);
    m_widthHints.reset();
    placeFrom(index);
    row->show();
}

void RowStack::removeRow(QWidget* row)
{
    const qsizetype index = m_rows.indexOf(row);
    if (index < 0) {
        return;
    }
    m_rows.removeAt(index);
    m_widthHints.reset();
    placeFrom(index);
}

void RowStack::clear()
{
    m_rows.clear();
    m_widthHints.reset();
    placeFrom(0);
}

QSize RowStack::sizeHint() const
{
    return {widthHints().preferred, m_height};
}

QSize RowStack::minimumSizeHint() const
{
    return {widthHints().minimum, m_height};
}

RowStack::WidthHints RowStack::widthHints() const
{
    // Asked for several times as the view around sizes the stack; the rows' layouts are asked once a change.
    if (!m_widthHints) {
        WidthHints hints;
        for (const QWidget* row : m_rows) {
            const int minimum = std::max(row->minimumWidth(), row->minimumSizeHint().width());
            hints.minimum = std::max(hints.minimum, minimum);
            hints.preferred = std::max({hints.preferred, minimum, row->sizeHint().width()});
        }
        m_widthHints = hints;
    }
    return *m_widthHints;
}

int RowStack::bottomOf(qsizetype index) const
{
    if (index < 0) {
        return 0;
    }
    return m_rows.at(index)->geometry().bottom() + 1 + m_spacing;
}

void RowStack::placeFrom(qsizetype index)
{
    int top = bottomOf(index - 1);
    for (qsizetype at = index; at < m_rows.size(); ++at) {
        QWidget* row = m_rows.at(at);
        const QRect place(0, top, width(), heightOf(*row));
        if (row->geometry() != place) {
            row->setGeometry(place);
        }
        top = place.bottom() + 1 + m_spacing;
    }
    if (top != m_height) {
        m_height = top;
        heightChanged();
    }
}

void RowStack::heightChanged()
{
    // The scroll view around the stack sizes it by its hints.
    setMinimumHeight(m_height);
    updateGeometry();
}

bool RowStack::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::LayoutRequest:
        // A row's height or hints changed; it has taken its new height already, and the rows below follow.
        m_widthHints.reset();
        placeFrom(0);
        break;
    case QEvent::ChildRemoved:
        // A row deleted by other means leaves no gap.
        if (const qsizetype index = m_rows.indexOf(static_cast<QChildEvent*>(event)->child()); index >= 0) {
            m_rows.removeAt(index);
            m_widthHints.reset();
            placeFrom(index);
        }
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void RowStack::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (event->oldSize().width() == width()) {
        return;
    }
    for (QWidget* row : m_rows) {
        row->resize(width(), row->height());
    }
}
