/*
 * Places the rows' views by hand in columns, without a layout object, and paints the group
 * backgrounds behind them. Changes to rows or spacings end in rowsChanged(), which lays out the
 * views, reports the new size hint and repaints. Column widths come from the size hints of the
 * shown rows. The layout, contentHeight() and groupRect() each advance by a row's height, its two
 * paddings and one row spacing; these steps must stay alike, or the backgrounds and the size hint
 * drift away from the views.
 */
#include "ui/sceneparameters/SceneParametersGridView.h"

#include "ui/kit/QuaternaryLabelColor.h"
#include "ui/sceneparameters/SceneParametersGridRow.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <numeric>

SceneParametersGridView::SceneParametersGridView(QWidget* parent) : QWidget(parent)
{
    setAccessibleName(tr("Scene Parameters", "accessible name of the grid of a scene's parameters"));
}

SceneParametersGridView::~SceneParametersGridView() = default;

SceneParametersGridRow* SceneParametersGridView::addRow(const QList<QWidget*>& views)
{
    // Each row is allocated on its own, so the returned pointer stays valid as further rows are
    // added, until its row is removed.
    m_rows.push_back(std::make_unique<SceneParametersGridRow>(*this, views));
    rowsChanged();
    return m_rows.back().get();
}

qsizetype SceneParametersGridView::numberOfColumns() const
{
    // Hidden rows count as well, so that a column index of any row fits the lists of widths and
    // left edges.
    qsizetype columns = 0;
    for (const auto& row : m_rows) {
        columns = std::max(columns, row->numberOfCells());
    }
    return columns;
}

SceneParametersGridRow* SceneParametersGridView::row(qsizetype index) const
{
    if (index < 0 || index >= numberOfRows()) {
        return nullptr;
    }
    return m_rows.at(static_cast<size_t>(index)).get();
}

void SceneParametersGridView::removeRow(qsizetype index)
{
    if (index < 0 || index >= numberOfRows()) {
        return;
    }
    // The views go first: destroying a row only drops its pointers and would leave the views on
    // the grid.
    m_rows.at(static_cast<size_t>(index))->deleteViews();
    m_rows.erase(m_rows.begin() + index);
    rowsChanged();
}

void SceneParametersGridView::removeAllRows()
{
    // Rows with merged cells go too: hiding them instead would keep their empty rows, and everything they held,
    // for as long as the window lives, one more set for every scene shown.
    for (const auto& row : m_rows) {
        row->deleteViews();
    }
    m_rows.clear();
    rowsChanged();
}

void SceneParametersGridView::setRowSpacing(double spacing)
{
    m_rowSpacing = spacing;
    rowsChanged();
}

void SceneParametersGridView::setColumnSpacing(double spacing)
{
    m_columnSpacing = spacing;
    rowsChanged();
}

void SceneParametersGridView::setGroupedRows(const std::optional<QList<RowRange>>& groups)
{
    // Backgrounds take up no room, so a repaint is enough and no layout is run.
    m_groupedRows = groups;
    update();
}

std::optional<QRectF> SceneParametersGridView::groupRect(const RowRange& range) const
{
    // Local copies, shifted below from positions among shown rows to real indices. For [1, 3) with
    // row 0 hidden they become [2, 4); with row 2 hidden instead they become [1, 4), which covers
    // rows 1 and 3.
    qsizetype first = range.first;
    qsizetype end = range.end;
    double y = 0.0;
    double top = 0.0;
    double height = 0.0;
    bool found = false;
    for (qsizetype i = 0; i < numberOfRows(); ++i) {
        const SceneParametersGridRow& current = *m_rows.at(static_cast<size_t>(i));
        if (current.isHidden()) {
            // Positions count shown rows only: a hidden row before the group moves it, one inside stretches it.
            if (i < first) {
                ++first;
                ++end;
            } else if (i < end) {
                ++end;
            }
            continue;
        }
        const double full = current.effectiveHeight() + current.topPadding() + current.bottomPadding() + m_rowSpacing;
        if (i >= first && i < end) {
            const double own = full - current.topPadding() - current.bottomPadding();
            if (!found) {
                top = y + current.topPadding();
                height = own;
                found = true;
            } else {
                height += own;
            }
        }
        y += full;
    }
    if (!found) {
        return std::nullopt;
    }
    // With a spacing of 4 and three rows 20 high without padding, [1, 3) starts at 24 and adds up
    // to 48. The rectangle spans 22 to 70 here and 23 to 69 after the inset, one pixel beyond the
    // rows at either end.
    const QRectF rect(0.0, top - 0.5 * m_rowSpacing, width(), height);
    const double vertical = 0.25 * m_rowSpacing;
    // Half a spacing above the first row would reach above the grid: the background stays inside it.
    const QRectF group = rect.adjusted(groupSideInset, vertical, -groupSideInset, -vertical);
    // For the first row alone, with the same numbers, the group would span -1 to 21 and is cut to
    // 0 to 21.
    return group.intersected(QRectF(0.0, 0.0, width(), std::max(group.bottom(), 0.0)));
}

void SceneParametersGridView::rowsChanged()
{
    layoutRows();
    updateGeometry();
    update();
}

QList<double> SceneParametersGridView::columnWidths() const
{
    QList<double> widths(numberOfColumns(), 0.0);
    for (const auto& row : m_rows) {
        if (row->isHidden()) {
            continue;
        }
        for (qsizetype column = 0; column < row->numberOfCells(); ++column) {
            const bool merged = row->hasMergedCells() && column >= row->mergedLocation() &&
                                column < row->mergedLocation() + row->mergedLength();
            QWidget* view = row->contentView(column);
            // Merged content is left out, since it spreads over several columns and would
            // otherwise widen the first of them.
            if (view && !merged) {
                widths[column] = std::max(widths[column], static_cast<double>(view->sizeHint().width()));
            }
        }
    }
    return widths;
}

double SceneParametersGridView::contentHeight() const
{
    double y = 0.0;
    for (const auto& row : m_rows) {
        if (!row->isHidden()) {
            // The spacing is added after the last row too, which leaves room for the background
            // that reaches slightly below it.
            y += row->effectiveHeight() + row->topPadding() + row->bottomPadding() + m_rowSpacing;
        }
    }
    return y;
}

QSize SceneParametersGridView::sizeHint() const
{
    const QList<double> widths = columnWidths();
    // An empty grid has no gaps; the lower bound of 0 keeps the count from becoming -1.
    const double total = std::accumulate(widths.begin(), widths.end(), 0.0) +
                         m_columnSpacing * static_cast<double>(std::max<qsizetype>(0, widths.size() - 1));
    return QSizeF(total + 2.0 * groupSideInset, contentHeight()).toSize();
}

void SceneParametersGridView::layoutRows()
{
    QList<double> widths = columnWidths();
    QList<double> lefts;
    // With columns 60 and 100 wide, a spacing of 8 and a grid width of 300, the left edges are 8
    // and 76. The last column grows to 216 and ends at 292, the side inset before the grid's edge.
    double x = groupSideInset;
    for (qsizetype column = 0; column < widths.size(); ++column) {
        lefts.append(x);
        if (column == widths.size() - 1) {
            // The last column takes what the grid has left.
            widths[column] = std::max(widths[column], width() - groupSideInset - x);
        }
        x += widths[column] + m_columnSpacing;
    }
    double y = 0.0;
    for (const auto& row : m_rows) {
        if (row->isHidden()) {
            continue;
        }
        const double top = y + row->topPadding();
        const double height = row->effectiveHeight();
        for (qsizetype column = 0; column < row->numberOfCells(); ++column) {
            QWidget* view = row->contentView(column);
            if (!view) {
                continue;
            }
            const bool mergedHead = row->hasMergedCells() && column == row->mergedLocation();
            const bool mergedTail = row->hasMergedCells() && column > row->mergedLocation() &&
                                    column < row->mergedLocation() + row->mergedLength();
            // The head's content stands for the whole span, so the other views under it are
            // hidden.
            if (mergedTail) {
                view->hide();
                continue;
            }
            QRectF cell(lefts.at(column), top, widths.at(column), height);
            if (mergedHead) {
                const qsizetype last = row->mergedLocation() + row->mergedLength() - 1;
                const double spanRight = lefts.at(last) + widths.at(last);
                const double spanWidth = spanRight - cell.left();
                // The content keeps its preferred width unless the span is narrower. In the
                // example above, with both columns merged, the span is 284 wide, and content 100
                // wide starts at 8 + 92 = 100.
                const double contentWidth = std::min(spanWidth, static_cast<double>(view->sizeHint().width()));
                cell = QRectF(cell.left() + (spanWidth - contentWidth) / 2.0, top, contentWidth, height);
            }
            view->setGeometry(cell.toRect());
        }
        y += height + row->topPadding() + row->bottomPadding() + m_rowSpacing;
    }
}

void SceneParametersGridView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The last column depends on the grid's width, so every resize needs a new layout; the size
    // hint does not, so rowsChanged() is not needed.
    layoutRows();
}

void SceneParametersGridView::paintEvent(QPaintEvent* event)
{
    if (!m_groupedRows || m_groupedRows->isEmpty()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(quaternaryLabelColor(palette()));
    for (const RowRange& range : *m_groupedRows) {
        const std::optional<QRectF> rect = groupRect(range);
        // A group without shown rows has no rectangle, and one outside the area being repainted is
        // skipped.
        if (rect && rect->intersects(QRectF(event->rect()))) {
            painter.drawRoundedRect(*rect, groupCornerRadius, groupCornerRadius);
        }
    }
}
