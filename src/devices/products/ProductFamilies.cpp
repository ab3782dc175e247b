#include "ProductFamilies.h"

#include "HalvoDevice.h"
#include "HalvoVellDevice.h"
#include "StranoDevice.h"
#include "StranoQuenDevice.h"
#include "VantorDevice.h"
#include "VantorKeshDevice.h"
#include "VantorRixDevice.h"
#include "VantorTavoDevice.h"
#include "VantorVellDevice.h"
#include "VantorVellRixDevice.h"

namespace {

template <typename... Classes> bool isOneOf(const QObject* object)
{
    return (... || (qobject_cast<const Classes*>(object) != nullptr));
}

} // namespace

bool isAnyVantorDevice(const LightDevice& device)
{
    return isOneOf<VantorDevice, VantorRixDevice, VantorVellRixDevice, VantorVellDevice, VantorKeshDevice, HalvoDevice,
                   HalvoVellDevice, VantorTavoDevice>(&device);
}

LightDevice* anyVantorDevice(QObject* object)
{
    LightDevice* device = qobject_cast<LightDevice*>(object);
    return device && isAnyVantorDevice(*device) ? device : nullptr;
}

bool isAnyStranoDevice(const LightDevice& device)
{
    return isOneOf<StranoDevice>(&device);
}

bool isAnyStranoQuenDevice(const LightDevice& device)
{
    return isOneOf<StranoQuenDevice>(&device);
}
