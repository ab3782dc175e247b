#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

// One row of a table of lights. The table hands each row the object it shows (a light, or nothing when the row is
// reused or taken down) and tells the row whether it is the table's last, for rows that draw their bottom edge
// differently. Rows that follow their object override setObjectValue and call this class's version first.
class TableCellView : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TableCellView)

public:
    explicit TableCellView(QWidget* parent = nullptr) : QWidget(parent) {}

    QObject* objectValue() const { return m_objectValue; }
    virtual void setObjectValue(QObject* value) { m_objectValue = value; }

    bool isLastRow() const { return m_isLastRow; }
    void setLastRow(bool last) { m_isLastRow = last; }

private:
    // Weak: the table owns its rows, the manager owns the lights, and a light may go before its row.
    QPointer<QObject> m_objectValue;
    bool m_isLastRow = false;
};
