/*
 * Shows one light's name in a row of fixed height and follows its renames: setObjectValue() fills
 * the label from the light and keeps one connection to its name signal, replaced whenever the row
 * is given another object.
 */
#include "ui/devicelist/PlainDeviceCell.h"

#include "devices/light/LightDevice.h"
#include "ui/kit/ElidedLabel.h"

#include <QVBoxLayout>

PlainDeviceCell::PlainDeviceCell(QWidget* parent) : TableCellView(parent), m_name(new ElidedLabel(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_name);
    // Reached by Tab like a row's own controls, so the list can be walked with the keyboard alone.
    m_name->setFocusPolicy(Qt::StrongFocus);
    setFixedHeight(rowHeight);
}

PlainDeviceCell::~PlainDeviceCell() = default;

void PlainDeviceCell::setObjectValue(QObject* value)
{
    TableCellView::setObjectValue(value);
    // Dropped before the null check, so that a row emptied or handed to another light no longer
    // takes the earlier light's new names.
    disconnect(m_nameChanged);
    auto* light = qobject_cast<LightDevice*>(value);
    if (light == nullptr) {
        m_name->clear();
        m_name->setToolTip(QString());
        return;
    }
    const auto showName = [this, light] {
        m_name->setText(light->name());
        m_name->setAccessibleName(light->name());
        m_name->setToolTip(light->name());
    };
    showName();
    m_nameChanged = connect(light, &LightDevice::nameChanged, this, showName);
}

DeviceCellMaker PlainDeviceCell::maker()
{
    return DeviceCellMaker{
        .makeRow = [](const LightDevice*, QWidget* parent) -> TableCellView* { return new PlainDeviceCell(parent); },
        .rowHeight = [](const LightDevice&) -> std::optional<int> { return rowHeight; },
    };
}
