#include "devices/manager/DeviceSortDescriptor.h"

#include "devices/light/LightDevice.h"
#include "foundation/accessoryinfo/AccessoryInfo.h"

#include <QCollator>
#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace {

QString serialNumberText(const LightDevice& device)
{
    return device.currentAccessoryInfo() != nullptr ? device.currentAccessoryInfo()->serialNumber() : QString();
}

} // namespace

QList<LightDevice*> DeviceSortDescriptor::sorted(QList<LightDevice*> devices,
                                                 const QList<DeviceSortDescriptor>& descriptors)
{
    std::vector<QCollator> collators;
    collators.reserve(static_cast<std::size_t>(descriptors.size()));
    for (const DeviceSortDescriptor& descriptor : descriptors) {
        QCollator& collator = collators.emplace_back(QLocale());
        collator.setCaseSensitivity(descriptor.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    }
    // Each light's texts are read once, not at every comparison: a property is looked up by its name, and the list
    // is sorted again whenever a light comes or goes.
    struct Sorted {
        LightDevice* device;
        QStringList texts;
        QString serialNumber;
    };
    std::vector<Sorted> entries;
    entries.reserve(static_cast<std::size_t>(devices.size()));
    for (LightDevice* device : devices) {
        Sorted& entry = entries.emplace_back(Sorted{device, {}, serialNumberText(*device)});
        for (const DeviceSortDescriptor& descriptor : descriptors) {
            entry.texts.append(device->property(descriptor.key.toUtf8().constData()).toString());
        }
    }
    const auto before = [&](const Sorted& left, const Sorted& right) {
        for (qsizetype index = 0; index < descriptors.size(); ++index) {
            const int order =
                collators[static_cast<std::size_t>(index)].compare(left.texts.at(index), right.texts.at(index));
            if (order != 0) {
                return descriptors.at(index).ascending ? order < 0 : order > 0;
            }
        }
        return left.serialNumber < right.serialNumber;
    };
    std::stable_sort(entries.begin(), entries.end(), before);
    for (qsizetype index = 0; index < devices.size(); ++index) {
        devices[index] = entries[static_cast<std::size_t>(index)].device;
    }
    return devices;
}
