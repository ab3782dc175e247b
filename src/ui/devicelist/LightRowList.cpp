#include "ui/devicelist/LightRowList.h"

#include "devices/light/LightDevice.h"
#include "devices/manager/DeviceOrder.h"
#include "ui/devicelist/RowStack.h"
#include "ui/kit/ModalSession.h"
#include "ui/kit/TableCellView.h"

#include <QSet>

#include <algorithm>

namespace {

// The widgets within the row that Tab stops at, in the order of its window's focus chain. A row's widgets join the
// chain together, right after the row, when it is made: the walk ends as soon as it has met them all, so that a list
// of many rows is not walked once for every row that comes.
QList<QWidget*> tabStopsWithin(QWidget& row)
{
    const auto isStop = [](const QWidget* widget) { return (widget->focusPolicy() & Qt::TabFocus) != 0; };
    const QList<QWidget*> descendants = row.findChildren<QWidget*>();
    qsizetype remaining = std::count_if(descendants.cbegin(), descendants.cend(), isStop);
    QList<QWidget*> stops;
    for (QWidget* widget = row.nextInFocusChain(); remaining > 0 && widget != &row;
         widget = widget->nextInFocusChain()) {
        if (isStop(widget) && row.isAncestorOf(widget)) {
            stops.append(widget);
            --remaining;
        }
    }
    return stops;
}

// What the rows hold of one member, top down, leaving out what went by other means.
template <typename Entry, typename Pointee>
QList<Pointee*> present(const std::vector<Entry>& entries, QPointer<Pointee> Entry::*member)
{
    QList<Pointee*> found;
    for (const Entry& entry : entries) {
        if (entry.*member) {
            found.append(entry.*member);
        }
    }
    return found;
}

} // namespace

LightRowList::LightRowList(const DeviceOrder& order, RowStack& stack, QWidget& chainStart)
    : m_order(order), m_stack(stack), m_chainStart(chainStart)
{
}

LightRowList::~LightRowList() = default;

QList<TableCellView*> LightRowList::rows() const
{
    return present(m_rows, &Row::cell);
}

QList<LightDevice*> LightRowList::lights() const
{
    return present(m_rows, &Row::light);
}

bool LightRowList::contains(const LightDevice* light) const
{
    return std::any_of(m_rows.cbegin(), m_rows.cend(), [light](const Row& entry) { return entry.light == light; });
}

void LightRowList::follow(const QList<LightDevice*>& lights, const RowMaker& makeRow)
{
    // A row whose cell went by other means: the list is made afresh then.
    if (std::any_of(m_rows.cbegin(), m_rows.cend(), [](const Row& entry) { return entry.cell.isNull(); })) {
        clear();
    }
    removeRowsNotIn(lights);
    // A light that comes takes its place by name among the rows there are, as a renamed one does.
    QSet<const LightDevice*> listed;
    for (const Row& entry : m_rows) {
        listed.insert(entry.light.data());
    }
    for (LightDevice* light : lights) {
        if (!listed.contains(light)) {
            place(light, makeRow(*light));
        }
    }
    for (std::size_t index = 0; index < m_rows.size(); ++index) {
        m_rows[index].cell->setLastRow(index + 1 == m_rows.size());
    }
}

void LightRowList::removeRowsNotIn(const QList<LightDevice*>& lights)
{
    const QSet<const LightDevice*> shown(lights.cbegin(), lights.cend());
    for (std::size_t index = m_rows.size(); index-- > 0;) {
        const Row& entry = m_rows[index];
        if (shown.contains(entry.light.data())) {
            continue;
        }
        m_stack.removeRow(entry.cell);
        letGo(entry.cell);
        m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(index));
    }
}

void LightRowList::placeAgain(const LightDevice* light)
{
    const auto found =
        std::find_if(m_rows.begin(), m_rows.end(), [light](const Row& entry) { return entry.light == light; });
    if (found == m_rows.end() || found->cell.isNull()) {
        return;
    }
    const Row moved = *found;
    m_rows.erase(found);
    m_stack.removeRow(moved.cell);
    place(moved.light, moved.cell);
}

void LightRowList::place(LightDevice* light, TableCellView* cell)
{
    if (cell == nullptr) {
        return;
    }
    // After the rows of lights equal to it by name, as a stable sort leaves a light that came later. A row whose
    // light went and that the next follow takes away counts as before every light.
    const DeviceOrder::Key key = m_order.keyOf(*light);
    const auto place =
        std::upper_bound(m_rows.cbegin(), m_rows.cend(), key, [this](const auto& placed, const Row& row) {
            return !row.light.isNull() && m_order.before(placed, m_order.keyOf(*row.light));
        });
    const auto index = static_cast<std::size_t>(place - m_rows.cbegin());
    m_stack.insertRow(static_cast<qsizetype>(index), cell);

    // A row made after the others (a light that comes, or shows again) joins the window's focus chain at its end;
    // the keyboard follows the list instead: after the chain's start and the rows above, the row's controls in its
    // own order.
    QWidget* previous = &m_chainStart;
    for (std::size_t above = index; above-- > 0;) {
        if (m_rows[above].lastStop) {
            previous = m_rows[above].lastStop;
            break;
        }
    }
    const QList<QWidget*> stops = tabStopsWithin(*cell);
    for (QWidget* control : stops) {
        QWidget::setTabOrder(previous, control);
        previous = control;
    }
    m_rows.insert(m_rows.begin() + static_cast<std::ptrdiff_t>(index),
                  Row{light, cell, stops.isEmpty() ? nullptr : stops.constLast()});
}

void LightRowList::clear()
{
    m_stack.clear();
    for (const Row& entry : m_rows) {
        if (entry.cell) {
            letGo(entry.cell);
        }
    }
    m_rows.clear();
}

void LightRowList::letGo(TableCellView* cell)
{
    cell->hide();
    ModalSession::deleteLater(cell);
}
