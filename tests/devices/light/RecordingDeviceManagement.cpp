/*
 * Turns the reports of lights into entries of one list, so that tests can check what was reported
 * and in which order. The overrides pass through record(), and names() reads the list back.
 * Entries of different lights stay mixed until clear().
 */
#include "tests/devices/light/RecordingDeviceManagement.h"

#include "devices/manager/DeviceEvents.h"

QStringList RecordingDeviceManagement::names(const LightDevice* device) const
{
    QStringList result;
    for (const Report& report : m_reports) {
        if (!device || report.device == device) {
            result.append(report.name);
        }
    }
    return result;
}

int RecordingDeviceManagement::count(const QString& name) const
{
    // Counts over all lights, since names() without a device filters nothing.
    return static_cast<int>(names().count(name));
}

void RecordingDeviceManagement::record(const QString& name, LightDevice* device, bool reachable)
{
    m_reports.append({name, device, reachable});
}

void RecordingDeviceManagement::deviceInitialized(LightDevice* device)
{
    record(QStringLiteral("deviceInitialized"), device);
}

void RecordingDeviceManagement::deviceReachabilityDidChange(LightDevice* device, bool reachable)
{
    record(QStringLiteral("deviceReachabilityDidChange"), device, reachable);
}

void RecordingDeviceManagement::deviceDidHide(LightDevice* device)
{
    record(QStringLiteral("deviceDidHide"), device);
}

void RecordingDeviceManagement::deviceDidUnhide(LightDevice* device)
{
    record(QStringLiteral("deviceDidUnhide"), device);
}

void RecordingDeviceManagement::report(DeviceEvent event, LightDevice* device)
{
    record(DeviceEvents::row(event).name, device);
}

bool RecordingDeviceManagement::shouldDownloadBluetoothPairing(LightDevice* device)
{
    // The question is recorded too, so a test sees that it was asked; the answer stays false until
    // the test sets it.
    record(QStringLiteral("shouldDownloadBluetoothPairing"), device);
    return m_downloadsPairing;
}
