#pragma once

#include "ui/devicelist/DeviceCellMaker.h"
#include "ui/kit/TableCellView.h"

class QLabel;

// The plainest row of the device list: the light's name, at one height for every light, as it knows no kinds of
// light. The list shows it until a richer maker is installed, and the rich row's maker gives it to a light it has
// no row for.
class PlainDeviceCell final : public TableCellView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlainDeviceCell)

public:
    explicit PlainDeviceCell(QWidget* parent = nullptr);
    ~PlainDeviceCell() override;

    void setObjectValue(QObject* value) override;

    // Makes a plain row for every light, counted at its height.
    static DeviceCellMaker maker();
    // The height of every plain row.
    static constexpr int rowHeight = 135;

private:
    QLabel* m_name;
    QMetaObject::Connection m_nameChanged;
};
