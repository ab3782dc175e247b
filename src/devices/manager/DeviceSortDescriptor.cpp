#include "devices/manager/DeviceSortDescriptor.h"

#include "devices/light/LightDevice.h"
#include "foundation/accessoryinfo/AccessoryInfo.h"

#include <QCollator>
#include <QLocale>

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
    const auto before = [&](const LightDevice* left, const LightDevice* right) {
        for (qsizetype index = 0; index < descriptors.size(); ++index) {
            const DeviceSortDescriptor& descriptor = descriptors.at(index);
            const QByteArray key = descriptor.key.toUtf8();
            const int order = collators[static_cast<std::size_t>(index)].compare(
                left->property(key.constData()).toString(), right->property(key.constData()).toString());
            if (order != 0) {
                return descriptor.ascending ? order < 0 : order > 0;
            }
        }
        return serialNumberText(*left) < serialNumberText(*right);
    };
    std::stable_sort(devices.begin(), devices.end(), before);
    return devices;
}
