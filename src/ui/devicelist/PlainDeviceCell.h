#pragma once

#include "ui/devicelist/DeviceCellMaker.h"
#include "ui/kit/TableCellView.h"

class QLabel;

// The plainest row of the device list: the light's name, at the height of the light's kind of row. It serves every
// identifier until a richer row is installed for it.
class PlainDeviceCell final : public TableCellView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlainDeviceCell)

public:
    explicit PlainDeviceCell(QWidget* parent = nullptr);
    ~PlainDeviceCell() override;

    void setObjectValue(QObject* value) override;

    // Makes a plain row for every identifier.
    static DeviceCellMaker maker();

private:
    QLabel* m_name;
    QMetaObject::Connection m_nameChanged;
};
