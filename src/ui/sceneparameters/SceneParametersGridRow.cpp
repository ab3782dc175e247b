/*
 * Holds one row's cells and measurements and tells the grid whenever a setter changes them. The
 * grid reads these values back while it lays out its rows, so each setter stores first and calls
 * rowsChanged() last. The cells are guarded pointers: a view deleted elsewhere turns into an empty
 * cell.
 */
#include "ui/sceneparameters/SceneParametersGridRow.h"

#include "ui/sceneparameters/SceneParametersGridView.h"

#include <algorithm>

SceneParametersGridRow::SceneParametersGridRow(SceneParametersGridView& grid, const QList<QWidget*>& views)
    : m_grid(grid)
{
    for (QWidget* view : views) {
        if (view) {
            view->setParent(&grid);
            // Changing a widget's parent hides it, so it has to be shown again.
            view->show();
        }
        // A null view is kept too, so that later views stay in their own columns.
        m_cells.append(view);
    }
}

SceneParametersGridRow::~SceneParametersGridRow() = default;

void SceneParametersGridRow::setHeight(double height)
{
    m_height = height;
    m_grid.rowsChanged();
}

double SceneParametersGridRow::effectiveHeight() const
{
    if (m_height > 0.0) {
        return m_height;
    }
    double tallest = 0.0;
    for (const QPointer<QWidget>& view : m_cells) {
        if (view) {
            tallest = std::max(tallest, static_cast<double>(view->sizeHint().height()));
        }
    }
    return tallest;
}

void SceneParametersGridRow::setTopPadding(double padding)
{
    m_topPadding = padding;
    m_grid.rowsChanged();
}

void SceneParametersGridRow::setBottomPadding(double padding)
{
    m_bottomPadding = padding;
    m_grid.rowsChanged();
}

void SceneParametersGridRow::setHidden(bool hidden)
{
    m_hidden = hidden;
    for (const QPointer<QWidget>& view : m_cells) {
        if (view) {
            view->setVisible(!hidden);
        }
    }
    // This must follow the loop: when a row is shown again, the loop also shows the views covered
    // by a merge, and the layout hides them again.
    m_grid.rowsChanged();
}

QWidget* SceneParametersGridRow::contentView(qsizetype column) const
{
    if (column < 0 || column >= m_cells.size()) {
        return nullptr;
    }
    return m_cells.at(column);
}

void SceneParametersGridRow::mergeCells(qsizetype location, qsizetype length)
{
    // The span must fit the row: with 3 cells, location 1 and length 2 are accepted, length 3 is
    // ignored.
    if (location < 0 || length < 1 || location + length > m_cells.size()) {
        return;
    }
    m_mergedLocation = location;
    m_mergedLength = length;
    m_grid.rowsChanged();
}

void SceneParametersGridRow::deleteViews()
{
    // Off the grid at once, deleted from the event loop: the grid may be emptied from a signal of one of its own
    // editors.
    for (const QPointer<QWidget>& view : m_cells) {
        if (view) {
            view->hide();
            view->setParent(nullptr);
            view->deleteLater(); // not a window: an editor of the grid
        }
    }
    m_cells.clear();
}
