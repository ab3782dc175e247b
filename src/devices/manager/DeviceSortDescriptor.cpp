/*
 * Sorts lights by pairing each pointer with its DeviceOrder key, ordering the pairs and writing
 * the pointers back. The list is taken by value, so the caller's own order is untouched.
 */
#include "devices/manager/DeviceSortDescriptor.h"

#include "devices/manager/DeviceOrder.h"

#include <algorithm>
#include <vector>

QList<LightDevice*> DeviceSortDescriptor::sorted(QList<LightDevice*> devices,
                                                 const QList<DeviceSortDescriptor>& descriptors)
{
    const DeviceOrder order(descriptors);
    // Each light's texts are read once, not at every comparison.
    struct Sorted {
        LightDevice* device;
        DeviceOrder::Key key;
    };
    std::vector<Sorted> entries;
    entries.reserve(static_cast<std::size_t>(devices.size()));
    for (LightDevice* device : devices) {
        // The light is dereferenced here, so the list must hold no null pointers.
        entries.push_back(Sorted{device, order.keyOf(*device)});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [&order](const Sorted& left, const Sorted& right) { return order.before(left.key, right.key); });
    for (qsizetype index = 0; index < devices.size(); ++index) {
        devices[index] = entries[static_cast<std::size_t>(index)].device;
    }
    return devices;
}
