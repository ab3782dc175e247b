#include "devices/products/ProductFamilies.h"

#include "devices/products/HalvoDevice.h"
#include "devices/products/HalvoVellDevice.h"
#include "devices/products/StranoDevice.h"
#include "devices/products/StranoQuenDevice.h"
#include "devices/products/VantorDevice.h"
#include "devices/products/VantorKeshDevice.h"
#include "devices/products/VantorRixDevice.h"
#include "devices/products/VantorTavoDevice.h"
#include "devices/products/VantorVellDevice.h"
#include "devices/products/VantorVellRixDevice.h"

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
