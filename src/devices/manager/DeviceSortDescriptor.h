#pragma once

#include <QString>

// How the interface orders its list of lights: by the light property named key.
struct DeviceSortDescriptor final {
    QString key;
    bool ascending = true;
    bool caseInsensitive = true;
};
