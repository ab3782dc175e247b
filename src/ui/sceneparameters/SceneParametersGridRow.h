#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class SceneParametersGridView;

// One row of the scene parameter grid: a content view a column (or an empty cell), its height and the paddings
// above and below it. Cells can be merged into one that spans them, centred. Owned by its grid; every change lays
// the grid out again.
class SceneParametersGridRow final {
public:
    SceneParametersGridRow(SceneParametersGridView& grid, const QList<QWidget*>& views);
    SceneParametersGridRow(const SceneParametersGridRow&) = delete;
    SceneParametersGridRow& operator=(const SceneParametersGridRow&) = delete;
    SceneParametersGridRow(SceneParametersGridRow&&) = delete;
    SceneParametersGridRow& operator=(SceneParametersGridRow&&) = delete;
    ~SceneParametersGridRow();

    // The row's own height; 0 lets the tallest content decide.
    double height() const { return m_height; }
    void setHeight(double height);
    // The height the row takes: its own, else its tallest content's.
    double effectiveHeight() const;
    double topPadding() const { return m_topPadding; }
    void setTopPadding(double padding);
    double bottomPadding() const { return m_bottomPadding; }
    void setBottomPadding(double padding);
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden);

    qsizetype numberOfCells() const { return m_cells.size(); }
    // The content view of a cell; nothing for an empty cell or one out of range.
    QWidget* contentView(qsizetype column) const;
    // The cells from the location on become one cell holding the first one's content, centred across them.
    void mergeCells(qsizetype location, qsizetype length);
    bool hasMergedCells() const { return m_mergedLength > 1; }
    qsizetype mergedLocation() const { return m_mergedLocation; }
    qsizetype mergedLength() const { return m_mergedLength; }

    // Takes the row's views off the grid and deletes them (the grid owns them) once control returns to the event
    // loop.
    void deleteViews();

private:
    SceneParametersGridView& m_grid;
    QList<QPointer<QWidget>> m_cells;
    double m_height = 0.0;
    double m_topPadding = 0.0;
    double m_bottomPadding = 0.0;
    bool m_hidden = false;
    qsizetype m_mergedLocation = 0;
    qsizetype m_mergedLength = 1;
};
