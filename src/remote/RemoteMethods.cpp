/*
 * Answers queries from the lights the device manager holds at that moment and turns a change
 * request into queued edits. Queries build their JSON through RemoteRecords and return it at once.
 * A change first picks its target lights, then has its members checked once for all of them, and
 * then leaves one zero-delay timer per target to hand the members to the editor. Lookups by serial
 * number also find hidden lights, while the device list and linked changes keep to visible ones.
 */
#include "remote/RemoteMethods.h"

#include "devices/manager/DeviceManager.h"
#include "foundation/logging/Logger.h"
#include "remote/LightsParameters.h"
#include "remote/RemoteRecords.h"

#include <QPointer>
#include <QTimer>

namespace {

// The address a client gives to reach every visible light of one kind.
const QString everyLight = QStringLiteral("0.0.0.0");

} // namespace

RemoteMethods::RemoteMethods(DeviceManager& manager, ApplicationInfo info, RemoteRecords::SceneColors sceneColors,
                             QObject* context)
    : m_manager(manager), m_info(std::move(info)), m_sceneColors(std::move(sceneColors)), m_context(context),
      m_editor(manager.services().notificationCenter)
{
}

RemoteMethods::Result RemoteMethods::getApplicationInfo() const
{
    return Json{{"appID", "vldm"},
                {"name", "Velbrin Lumidock"},
                {"version", JsonCoding::toStdString(m_info.version)},
                {"build", m_info.build},
                {"interfaceRevision", m_info.interfaceRevision}};
}

RemoteMethods::Result RemoteMethods::getDevices() const
{
    Json devices = Json::array();
    // Lights with disabled API access are left out, matching the deviceRemoved notification that
    // switching access off produces. With no light left the result is an empty array, not an
    // error.
    for (LightDevice* light : lightDevices(true, [](const LightDevice& light) { return !light.apiAccessDisabled(); })) {
        if (std::optional<Json> record = RemoteRecords::deviceInfoDictionary(light)) {
            devices.push_back(std::move(*record));
        } else {
            LD_LOG(Info, JsonRpc,
                   QStringLiteral("%1 will ignore light device: %2")
                       .arg(QStringLiteral("getDevicesResponse(_:)"), light->name()));
        }
    }
    return devices;
}

RemoteMethods::Result RemoteMethods::getDeviceConfiguration(const QString& deviceID) const
{
    LightDevice* light = lightWithSerialNumber(deviceID);
    if (!light) {
        return RPCError::deviceMissing;
    }
    std::optional<Json> configuration;
    if (const std::optional<Json> lights = RemoteRecords::lightsDictionary(*light)) {
        configuration = RemoteRecords::configurationDictionary(*light, *lights, true, m_sceneColors);
    }
    // The records are absent without current light values or accessory info. The client then gets
    // the same error as for an unknown ID; only the log tells the two apart.
    if (!configuration) {
        LD_LOG(Error, JsonRpc,
               QStringLiteral("%1 could not generate reponse for device: %2")
                   .arg(QStringLiteral("getDeviceConfigurationResponse(request:deviceID:)"), light->name()));
        return RPCError::deviceMissing;
    }
    return std::move(*configuration);
}

RemoteMethods::Result RemoteMethods::setDeviceConfiguration(const QString& deviceID, const Json& lights,
                                                            bool accessoryLinked) const
{
    QList<LightDevice*> targets;
    if (!accessoryLinked) {
        LightDevice* light = lightWithSerialNumber(deviceID);
        if (!light) {
            return RPCError::deviceMissing;
        }
        targets.append(light);
    } else {
        bool ambient = !lights.contains("temperature");
        if (deviceID != everyLight) {
            const LightDevice* light = lightWithSerialNumber(deviceID);
            if (!light) {
                return RPCError::deviceMissing;
            }
            ambient = light->isAmbientLight();
        }
        targets = lightDevices(true, [ambient](const LightDevice& light) { return light.isAmbientLight() == ambient; });
        if (targets.isEmpty()) {
            return RPCError::deviceMissing;
        }
    }
    // Every target gets the same members, each held within its own range by its own edits: a request that is
    // invalid is invalid for all, and nothing is queued.
    const std::optional<Json> checked = LightsParameters::checked(lights);
    if (!checked) {
        return RPCError::jsonParsing;
    }
    // The reply leaves before the change is applied, as it always has: clients learn of the applied change from
    // "deviceConfigurationChanged".
    for (LightDevice* target : targets) {
        // The light may be destroyed before the timer fires, so it is held by a QPointer and
        // tested again. The editor and the checked members are copied into the lambda because this
        // call has returned by then.
        QTimer::singleShot(0, m_context, [editor = m_editor, light = QPointer<LightDevice>(target), checked] {
            if (light) {
                editor.applyValidatedLights(*checked, *light);
            }
        });
    }
    return Json(nullptr);
}

QList<LightDevice*> RemoteMethods::lightDevices(bool visibleOnly, const Predicate& predicate) const
{
    QList<LightDevice*> result;
    // An empty predicate accepts every light; it has to be tested first, since calling an empty
    // std::function throws.
    for (LightDevice* light : visibleOnly ? m_manager.visibleDevices() : m_manager.devices()) {
        if (light && (!predicate || predicate(*light))) {
            result.append(light);
        }
    }
    return result;
}

LightDevice* RemoteMethods::lightWithSerialNumber(const QString& deviceID) const
{
    // A light without accessory info cannot match. If two lights share a serial number, the first
    // in the manager's order wins.
    const QList<LightDevice*> found = lightDevices(false, [&deviceID](const LightDevice& light) {
        return light.currentAccessoryInfo() && light.currentAccessoryInfo()->serialNumber() == deviceID;
    });
    return found.isEmpty() ? nullptr : found.first();
}
