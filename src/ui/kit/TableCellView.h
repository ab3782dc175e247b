#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

// One row of a table of lights. The table hands each row the object it shows (a light, or nothing when the row is
// reused or taken down) and tells the row whether it is the table's last, for rows that draw their bottom edge
// differently. Rows that follow their object override setObjectValue and call this class's version first.
//
// Every row asks for the same width, whatever it shows: a long light name is cut short in its row rather than
// widening the table, and with it the popover and every other row.
class TableCellView : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TableCellView)

public:
    // The width the rows ask for, and the popover's: a row's controls fit in it.
    static constexpr int rowWidth = 360;

    explicit TableCellView(QWidget* parent = nullptr) : QWidget(parent) {}

    QSize sizeHint() const override { return {rowWidth, QWidget::sizeHint().height()}; }

    QObject* objectValue() const { return m_objectValue; }
    virtual void setObjectValue(QObject* value) { m_objectValue = value; }

    bool isLastRow() const { return m_isLastRow; }
    void setLastRow(bool last) { m_isLastRow = last; }

private:
    // Weak: the table owns its rows, the manager owns the lights, and a light may go before its row.
    QPointer<QObject> m_objectValue;
    bool m_isLastRow = false;
};
