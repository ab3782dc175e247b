/*
 * Logs client callbacks in one list, in call order, together with the light each one named.
 * Questions about device updates are only counted, so they leave no entry in that list.
 */
#include "tests/devices/manager/RecordingClient.h"

#include "devices/manager/DeviceEvents.h"

QStringList RecordingClient::names(const LightDevice* device) const
{
    QStringList result;
    for (const Call& call : m_calls) {
        // Null means no filter, so calls recorded without a light show up only in the unfiltered
        // list.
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

void RecordingClient::record(const QString& callback, LightDevice* device)
{
    m_calls.append({callback, device});
}

void RecordingClient::deviceEvent(DeviceEvent event, LightDevice* device)
{
    record(DeviceEvents::row(event).name, device);
}

bool RecordingClient::shouldDownloadBluetoothPairing(LightDevice* device)
{
    record(QStringLiteral("shouldDownloadBluetoothPairing"), device);
    return m_downloadsPairing;
}
