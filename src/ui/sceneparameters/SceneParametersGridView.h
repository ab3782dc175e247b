#pragma once

#include <QList>
#include <QRectF>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class SceneParametersGridRow;

// The grid of a script scene's parameters, one row a parameter: it lays its rows out top down in columns and draws
// a rounded background behind each group of consecutive colour rows. The grid owns its rows and their views.
class SceneParametersGridView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SceneParametersGridView)

public:
    // Rows [first, end), counted among the rows that are not hidden.
    struct RowRange {
        qsizetype first;
        qsizetype end;
        bool operator==(const RowRange&) const = default;
    };

    static constexpr double groupCornerRadius = 16.0;
    static constexpr double groupSideInset = 8.0;

    explicit SceneParametersGridView(QWidget* parent = nullptr);
    ~SceneParametersGridView() override;

    // A row of the views, a column each (null for an empty cell); the grid takes them over.
    SceneParametersGridRow* addRow(const QList<QWidget*>& views);
    qsizetype numberOfRows() const { return static_cast<qsizetype>(m_rows.size()); }
    qsizetype numberOfColumns() const;
    SceneParametersGridRow* row(qsizetype index) const;
    // Removes the row and deletes its views; an index out of range changes nothing.
    void removeRow(qsizetype index);
    // Empties the grid: every row goes, with its views, merged cells or not.
    void removeAllRows();

    double rowSpacing() const { return m_rowSpacing; }
    void setRowSpacing(double spacing);
    double columnSpacing() const { return m_columnSpacing; }
    void setColumnSpacing(double spacing);

    const std::optional<QList<RowRange>>& groupedRows() const { return m_groupedRows; }
    void setGroupedRows(const std::optional<QList<RowRange>>& groups);
    // The background of a group: the rows' height with one row spacing each, less the paddings above its first
    // row and below its last, 8 narrower than the grid on each side, never above the grid's top; nothing when no
    // row of the group is shown.
    std::optional<QRectF> groupRect(const RowRange& range) const;

    // Called by the rows when they change.
    void rowsChanged();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutRows();
    QList<double> columnWidths() const;
    double contentHeight() const;

    std::vector<std::unique_ptr<SceneParametersGridRow>> m_rows;
    std::optional<QList<RowRange>> m_groupedRows;
    double m_rowSpacing = 4.0;
    double m_columnSpacing = 8.0;
};
