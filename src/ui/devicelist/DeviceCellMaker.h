#pragma once

#include <QLatin1String>
#include <QString>

#include <functional>

class QWidget;
class TableCellView;

// Makes the row of the device list for a cell identifier, parented to the table; the list then hands the row its
// light and tells it whether it is the last. Key lights, ring lights and strips take "VantorCell", any other light
// "DeviceCell".
using DeviceCellMaker = std::function<TableCellView*(const QString& identifier, QWidget* parent)>;

struct DeviceCellIdentifier final {
    static constexpr QLatin1String vantorCell{"VantorCell"};
    static constexpr QLatin1String deviceCell{"DeviceCell"};
};
