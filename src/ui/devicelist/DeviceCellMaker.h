#pragma once

#include <functional>
#include <optional>

class LightDevice;
class QWidget;
class TableCellView;

// What the list of lights asks of the rows it shows: the row a light gets, and how high that row stands in the list.
// The maker answers both by one rule of its own, so that the list, which sizes the popover to its first rows, fits
// the rows it shows. The program's maker is the rich row's (VantorTableCellView::maker); until one is installed the
// list shows plain rows (PlainDeviceCell::maker).
struct DeviceCellMaker final {
    // The row for the light, parented to the list's table; for no light (a row asked for outside the list) an empty
    // row. The list then hands the row its light and tells it whether it is the last.
    std::function<TableCellView*(const LightDevice* light, QWidget* parent)> makeRow;
    // The height of the light's row, which the list counts towards its own; nothing for a row the list leaves out of
    // its height.
    std::function<std::optional<int>(const LightDevice& light)> rowHeight;

    // Whether the maker answers both; an empty one is no maker, and the lists keep the rows they have.
    explicit operator bool() const { return makeRow && rowHeight; }
};
