#include "devices/products/ProductFamilies.h"

#include "devices/light/LightDevice.h"

namespace {

struct Membership {
    bool vantor = false;
    bool strano = false;
    bool stranoQuen = false;
};

// Every family question is answered here from the light's traits; a family added without a case fails to compile.
Membership membership(const LightDevice& device)
{
    switch (device.productTraits().family) {
    case ProductFamily::none:
        return {};
    case ProductFamily::vantor:
        return {.vantor = true};
    case ProductFamily::strano:
        return {.strano = true};
    case ProductFamily::stranoQuen:
        // The script-scene strip is a Strano strip too.
        return {.strano = true, .stranoQuen = true};
    }
    qFatal("a light of an unknown product family");
}

} // namespace

bool isAnyVantorDevice(const LightDevice& device)
{
    return membership(device).vantor;
}

LightDevice* anyVantorDevice(QObject* object)
{
    LightDevice* device = qobject_cast<LightDevice*>(object);
    return device && isAnyVantorDevice(*device) ? device : nullptr;
}

bool isAnyStranoDevice(const LightDevice& device)
{
    return membership(device).strano;
}

bool isAnyStranoQuenDevice(const LightDevice& device)
{
    return membership(device).stranoQuen;
}
