#pragma once

#include <QList>
#include <QPointer>

#include <functional>
#include <vector>

class DeviceOrder;
class LightDevice;
class RowStack;
class TableCellView;
class QWidget;

// The rows of the list of lights, one a light, and the books the list keeps of them: which light each row shows, the
// rows' order top down by the lights' order, and the keyboard's way through them.
//
// A row comes into its place among the rows there are, by its light's place in the order, and its controls into the
// window's Tab chain at the same place: after the rows above it (the first row after the control the chain comes
// from, the top bar's last), in the row's own order. A light that comes, goes or is renamed touches its own row only:
// the other rows stay in the stack and in the chain where they are.
class LightRowList final {
public:
    // Makes the light's row, parented to the stack; null when there is none for it.
    using RowMaker = std::function<TableCellView*(LightDevice& light)>;

    // The order, the stack and the control before the first row outlive the list.
    LightRowList(const DeviceOrder& order, RowStack& stack, QWidget& chainStart);
    ~LightRowList();
    LightRowList(const LightRowList&) = delete;
    LightRowList& operator=(const LightRowList&) = delete;

    // The rows top down, and the lights they show in the same order.
    QList<TableCellView*> rows() const;
    QList<LightDevice*> lights() const;
    bool contains(const LightDevice* light) const;

    // Brings the rows in line with the lights: the rows of lights no longer among them go, each light without a row
    // gets one from the maker in its place, and only the last row is marked last. A row deleted by other means has
    // the rows made afresh.
    void follow(const QList<LightDevice*>& lights, const RowMaker& makeRow);
    // Takes the light's row out and places it again: its light was renamed.
    void placeAgain(const LightDevice* light);
    // Takes every row out.
    void clear();

private:
    struct Row {
        QPointer<LightDevice> light;
        QPointer<TableCellView> cell;
        // The row's last Tab stop, after which the next row's stops follow; empty for a row without one.
        QPointer<QWidget> lastStop;
    };

    void place(LightDevice* light, TableCellView* cell);
    void removeRowsNotIn(const QList<LightDevice*>& lights);
    // Hides the row taken out and lets it go later: it may be the one whose signal made the list change, or one whose
    // question is open.
    static void letGo(TableCellView* cell);

    const DeviceOrder& m_order;
    RowStack& m_stack;
    QWidget& m_chainStart;
    // In the list's order, top down.
    std::vector<Row> m_rows;
};
