#include "devices/products/ProductFamilies.h"

#include "devices/products/StranoDevice.h"

namespace {

ProductFamily familyOf(const LightDevice& device)
{
    return device.productTraits().family;
}

} // namespace

bool isAnyVantorDevice(const LightDevice& device)
{
    return familyOf(device) == ProductFamily::vantor;
}

LightDevice* anyVantorDevice(QObject* object)
{
    LightDevice* device = qobject_cast<LightDevice*>(object);
    return device && isAnyVantorDevice(*device) ? device : nullptr;
}

bool isAnyStranoDevice(const LightDevice& device)
{
    return qobject_cast<const StranoDevice*>(&device) != nullptr;
}

bool isAnyStranoQuenDevice(const LightDevice& device)
{
    return familyOf(device) == ProductFamily::stranoQuen;
}
