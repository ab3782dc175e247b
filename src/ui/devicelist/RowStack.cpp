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
    countWidths(*row);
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
    uncountWidths(row);
    placeFrom(index);
}

void RowStack::clear()
{
    m_rows.clear();
    m_rowWidths.clear();
    m_minimumWidths.clear();
    m_preferredWidths.clear();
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
    WidthHints hints;
    if (!m_minimumWidths.empty()) {
        hints.minimum = *m_minimumWidths.crbegin();
        hints.preferred = *m_preferredWidths.crbegin();
    }
    return hints;
}

void RowStack::countWidths(const QWidget& row)
{
    // Read once, as the row comes: every row asks for the list's width, whatever it shows later (TableCellView).
    const int minimum = std::max(row.minimumWidth(), row.minimumSizeHint().width());
    const WidthHints hints{std::max(minimum, row.sizeHint().width()), minimum};
    m_rowWidths.insert(&row, hints);
    m_minimumWidths.insert(hints.minimum);
    m_preferredWidths.insert(hints.preferred);
}

void RowStack::uncountWidths(const QObject* row)
{
    const auto counted = m_rowWidths.constFind(row);
    if (counted == m_rowWidths.cend()) {
        return;
    }
    m_minimumWidths.erase(m_minimumWidths.find(counted->minimum));
    m_preferredWidths.erase(m_preferredWidths.find(counted->preferred));
    m_rowWidths.erase(counted);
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
        // A row's height changed; it has taken its new height already, and the rows below follow.
        placeFrom(0);
        break;
    case QEvent::ChildRemoved:
        // A row deleted by other means leaves no gap.
        if (const qsizetype index = m_rows.indexOf(static_cast<QChildEvent*>(event)->child()); index >= 0) {
            m_rows.removeAt(index);
            uncountWidths(static_cast<QChildEvent*>(event)->child());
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
