#include "tests/devices/manager/RecordingClient.h"

QStringList RecordingClient::names(const LightDevice* device) const
{
    QStringList result;
    for (const Call& call : m_calls) {
        if (device == nullptr || call.device == device) {
            result.append(call.callback);
        }
    }
    return result;
}

int RecordingClient::count(const QString& callback) const
{
    return static_cast<int>(names().count(callback));
}

bool RecordingClient::needsDeviceUpdates() const
{
    ++m_needsAsked;
    return m_needsUpdates;
}

void RecordingClient::record(const char* callback, LightDevice* device)
{
    m_calls.append({QString::fromLatin1(callback), device});
}

void RecordingClient::deviceDidConnect(LightDevice* device)
{
    record("deviceDidConnect", device);
}

void RecordingClient::deviceDidDisconnect(LightDevice* device)
{
    record("deviceDidDisconnect", device);
}

void RecordingClient::deviceNameDidChange(LightDevice* device)
{
    record("deviceNameDidChange", device);
}

void RecordingClient::deviceConfigurationWillChange(LightDevice* device)
{
    record("deviceConfigurationWillChange", device);
}

void RecordingClient::deviceConfigurationDidChange(LightDevice* device)
{
    record("deviceConfigurationDidChange", device);
}

void RecordingClient::deviceSettingsDidChange(LightDevice* device)
{
    record("deviceSettingsDidChange", device);
}

void RecordingClient::deviceInfoDidChange(LightDevice* device)
{
    record("deviceInfoDidChange", device);
}

void RecordingClient::deviceApiEnabledDidChange(LightDevice* device)
{
    record("deviceApiEnabledDidChange", device);
}

void RecordingClient::batteryInfoDidChange(LightDevice* device)
{
    record("batteryInfoDidChange", device);
}

void RecordingClient::willUploadScene(LightDevice* device)
{
    record("willUploadScene", device);
}

void RecordingClient::didUploadScene(LightDevice* device)
{
    record("didUploadScene", device);
}

bool RecordingClient::shouldDownloadBluetoothPairing(LightDevice* device)
{
    record("shouldDownloadBluetoothPairing", device);
    return m_downloadsPairing;
}
