/*
 * Reads a light's sort properties into a key of texts, then compares two keys descriptor by
 * descriptor until one differs. Descriptors, collators and texts run in parallel, so one index
 * must mean the same descriptor in all three.
 */
#include "devices/manager/DeviceOrder.h"

#include "devices/light/LightDevice.h"
#include "foundation/accessoryinfo/AccessoryInfo.h"

#include <QLocale>

DeviceOrder::DeviceOrder(const QList<DeviceSortDescriptor>& descriptors) : m_descriptors(descriptors)
{
    m_collators.reserve(static_cast<std::size_t>(descriptors.size()));
    for (const DeviceSortDescriptor& descriptor : descriptors) {
        QCollator& collator = m_collators.emplace_back(QLocale());
        collator.setCaseSensitivity(descriptor.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    }
}

DeviceOrder::Key DeviceOrder::keyOf(const LightDevice& device) const
{
    Key key{{}, device.currentAccessoryInfo() != nullptr ? device.currentAccessoryInfo()->serialNumber() : QString()};
    for (const DeviceSortDescriptor& descriptor : m_descriptors) {
        // A property the light lacks gives an empty text. Numbers are compared as text too, so 10
        // comes before 9 in ascending order.
        key.texts.append(device.property(descriptor.key.toUtf8().constData()).toString());
    }
    return key;
}

bool DeviceOrder::before(const Key& left, const Key& right) const
{
    for (qsizetype index = 0; index < m_descriptors.size(); ++index) {
        const int order =
            m_collators[static_cast<std::size_t>(index)].compare(left.texts.at(index), right.texts.at(index));
        if (order != 0) {
            return m_descriptors.at(index).ascending ? order < 0 : order > 0;
        }
    }
    // Equal serial numbers give false both ways, as a sort requires of equal elements.
    return left.serialNumber < right.serialNumber;
}
