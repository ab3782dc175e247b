/*
 * Gives each item the same contents rectangle, less that item's insets. Both ways of adding end in
 * m_entries, which owns the layout items until takeAt() hands one out; the two size queries share
 * largest(), and a change to the list invalidates the layout so that sizes are asked for again.
 */
#include "ui/kit/FillLayout.h"

#include <QWidget>

#include <algorithm>

FillLayout::FillLayout(QWidget* parent) : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
}

FillLayout::~FillLayout() = default;

void FillLayout::addWidget(QWidget* widget, const QMargins& insets)
{
    addChildWidget(widget);
    m_entries.push_back({std::make_unique<QWidgetItem>(widget), insets});
    invalidate();
}

QMargins FillLayout::insets(const QWidget* widget) const
{
    const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                    [widget](const Entry& entry) { return entry.item->widget() == widget; });
    return found == m_entries.end() ? QMargins() : found->insets;
}

void FillLayout::addItem(QLayoutItem* item)
{
    m_entries.push_back({std::unique_ptr<QLayoutItem>(item), QMargins()});
    invalidate();
}

QLayoutItem* FillLayout::itemAt(int index) const
{
    if (index < 0 || index >= count()) {
        // Qt walks a layout's items until it gets null, so an index past the end is an ordinary
        // call.
        return nullptr;
    }
    return m_entries[static_cast<std::size_t>(index)].item.get();
}

QLayoutItem* FillLayout::takeAt(int index)
{
    if (index < 0 || index >= count()) {
        return nullptr;
    }
    const auto position = m_entries.begin() + index;
    // Released before the erase, which would otherwise delete the item the caller is to own.
    QLayoutItem* item = position->item.release();
    m_entries.erase(position);
    invalidate();
    return item;
}

int FillLayout::count() const
{
    return static_cast<int>(m_entries.size());
}

void FillLayout::setGeometry(const QRect& rect)
{
    // Stores the rectangle that contentsRect() is computed from, so it has to come first.
    QLayout::setGeometry(rect);
    const QRect area = contentsRect();
    for (const Entry& entry : m_entries) {
        entry.item->setGeometry(area.marginsRemoved(entry.insets));
    }
}

template <typename Size> QSize FillLayout::largest(Size size) const
{
    QSize result(0, 0);
    for (const Entry& entry : m_entries) {
        if (!entry.item->isEmpty()) {
            // Insets count before the comparison: 50 by 20 with insets of 5 becomes 60 by 30, and
            // beside a 40 by 40 item without insets the result is 60 by 40.
            result = result.expandedTo(size(*entry.item).grownBy(entry.insets));
        }
    }
    const QMargins margins = contentsMargins();
    return result.grownBy(margins);
}

QSize FillLayout::sizeHint() const
{
    return largest([](const QLayoutItem& item) { return item.sizeHint(); });
}

QSize FillLayout::minimumSize() const
{
    return largest([](const QLayoutItem& item) { return item.minimumSize(); });
}

Qt::Orientations FillLayout::expandingDirections() const
{
    Qt::Orientations directions;
    for (const Entry& entry : m_entries) {
        directions |= entry.item->expandingDirections();
    }
    return directions;
}
