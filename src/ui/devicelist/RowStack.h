#pragma once

#include <QHash>
#include <QList>
#include <QSize>
#include <QWidget>

#include <set>

// The rows of the list of lights, top down, each followed by the same spacing, as wide as the stack, which asks for
// the widest of the widths its rows asked for as they came.
//
// A stream of lights comes to and goes from the list, many of them past the edge of its view: a row that comes or
// goes is placed, and only the rows below it move by its height. No row is laid out again, nor drawn again, for
// another's sake; the stack grows or shrinks at its bottom, where nothing is drawn that was there. A row whose height
// changes (its light's kind of row) moves the rows below it likewise.
class RowStack final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RowStack)

public:
    explicit RowStack(int spacing, QWidget* parent = nullptr);
    ~RowStack() override;

    qsizetype count() const { return m_rows.size(); }
    QWidget* rowAt(qsizetype index) const { return m_rows.value(index); }
    qsizetype indexOf(const QWidget* row) const;

    // Adopts the row and shows it at the index.
    void insertRow(qsizetype index, QWidget* row);
    // Takes the row out, leaving it to its caller; the rows below close up.
    void removeRow(QWidget* row);
    // Takes every row out.
    void clear();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Places the rows from the index down where the rows above put them; a row already in its place is not touched.
    void placeFrom(qsizetype index);
    void heightChanged();
    int bottomOf(qsizetype index) const;
    struct WidthHints {
        int preferred = 0;
        int minimum = 0;
    };
    WidthHints widthHints() const;
    void countWidths(const QWidget& row);
    void uncountWidths(const QObject* row);

    int m_spacing;
    QList<QWidget*> m_rows;
    int m_height = 0;
    // The rows' width hints, so that the widest is known without asking every row as one comes or goes.
    QHash<const QObject*, WidthHints> m_rowWidths;
    std::multiset<int> m_minimumWidths;
    std::multiset<int> m_preferredWidths;
};
