#include "foundation/requests/RequestUrl.h"

#include "foundation/requests/RawValueTable.h"

namespace {

// In the order of the cases, which is also the order in which a path is looked up.
constexpr RawValueTable<RequestUrl, 10> paths({{
    {RequestUrl::accessoryInfo, "/velbrin/accessory-info"},
    {RequestUrl::lights, "/velbrin/lights"},
    {RequestUrl::lightsSettings, "/velbrin/lights/settings"},
    {RequestUrl::firmwareUpdatePrepare, "/velbrin/firmware-update/prepare"},
    {RequestUrl::firmwareUpdateData, "/velbrin/firmware-update/data"},
    {RequestUrl::firmwareUpdateExecute, "/velbrin/firmware-update/execute"},
    {RequestUrl::identify, "/velbrin/identify"},
    {RequestUrl::batteryInfo, "/velbrin/battery-info"},
    {RequestUrl::blePairing, "/velbrin/ble/pairing"},
    {RequestUrl::usbStatus, "/status"},
}});

} // namespace

QString rawValue(RequestUrl path)
{
    return paths.text(path);
}

std::optional<RequestUrl> requestUrlFromRawValue(const QString& text)
{
    return paths.value(text);
}
