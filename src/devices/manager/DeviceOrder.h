#pragma once

#include "devices/manager/DeviceSortDescriptor.h"

#include <QCollator>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

class LightDevice;

// The order of a list of lights by sort descriptors (DeviceSortDescriptor::sorted), one comparison at a time: a list
// that lights come to one by one places each with a few comparisons instead of sorting all again. The collators are
// made once, for the user's language at the time.
class DeviceOrder final {
public:
    // What a light is ordered by, read once for the comparisons it takes part in: a property is looked up by its name.
    struct Key {
        QStringList texts;
        QString serialNumber;
    };

    explicit DeviceOrder(const QList<DeviceSortDescriptor>& descriptors);

    Key keyOf(const LightDevice& device) const;
    bool before(const Key& left, const Key& right) const;
    bool before(const LightDevice& left, const LightDevice& right) const { return before(keyOf(left), keyOf(right)); }

private:
    QList<DeviceSortDescriptor> m_descriptors;
    std::vector<QCollator> m_collators;
};
