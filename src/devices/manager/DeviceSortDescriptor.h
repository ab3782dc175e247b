#pragma once

#include <QList>
#include <QString>

class LightDevice;

// How the interface orders its list of lights: by the light property named key.
struct DeviceSortDescriptor final {
    QString key;
    bool ascending = true;
    bool caseInsensitive = true;

    // The lights in the order of the descriptors, the first deciding, each comparing its property's text as the
    // user's language sorts it (accented letters beside their plain ones). Lights equal by every descriptor follow
    // their serial numbers, so that two lights of one name keep their order from one start to the next whatever
    // order they answered in; only lights without a serial number keep the order they came in.
    static QList<LightDevice*> sorted(QList<LightDevice*> devices, const QList<DeviceSortDescriptor>& descriptors);
};
