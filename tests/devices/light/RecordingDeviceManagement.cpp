#include "tests/devices/light/RecordingDeviceManagement.h"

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
    return static_cast<int>(names().count(name));
}

void RecordingDeviceManagement::record(const char* name, LightDevice* device, bool reachable)
{
    m_reports.append({QString::fromLatin1(name), device, reachable});
}

void RecordingDeviceManagement::deviceInitialized(LightDevice* device)
{
    record("deviceInitialized", device);
}

void RecordingDeviceManagement::deviceReachabilityDidChange(LightDevice* device, bool reachable)
{
    record("deviceReachabilityDidChange", device, reachable);
}

void RecordingDeviceManagement::deviceDidHide(LightDevice* device)
{
    record("deviceDidHide", device);
}

void RecordingDeviceManagement::deviceDidUnhide(LightDevice* device)
{
    record("deviceDidUnhide", device);
}

void RecordingDeviceManagement::deviceNameDidChange(LightDevice* device)
{
    record("deviceNameDidChange", device);
}

void RecordingDeviceManagement::deviceConfigurationWillChange(LightDevice* device)
{
    record("deviceConfigurationWillChange", device);
}

void RecordingDeviceManagement::deviceConfigurationDidChange(LightDevice* device)
{
    record("deviceConfigurationDidChange", device);
}

void RecordingDeviceManagement::deviceSettingsDidChange(LightDevice* device)
{
    record("deviceSettingsDidChange", device);
}

void RecordingDeviceManagement::deviceInfoDidChange(LightDevice* device)
{
    record("deviceInfoDidChange", device);
}

void RecordingDeviceManagement::deviceApiEnabledDidChange(LightDevice* device)
{
    record("deviceApiEnabledDidChange", device);
}

void RecordingDeviceManagement::batteryInfoDidChange(LightDevice* device)
{
    record("batteryInfoDidChange", device);
}

void RecordingDeviceManagement::willUploadScene(LightDevice* device)
{
    record("willUploadScene", device);
}

void RecordingDeviceManagement::didUploadScene(LightDevice* device)
{
    record("didUploadScene", device);
}

bool RecordingDeviceManagement::shouldDownloadBluetoothPairing(LightDevice* device)
{
    record("shouldDownloadBluetoothPairing", device);
    return m_downloadsPairing;
}
