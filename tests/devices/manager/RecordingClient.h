#pragma once

#include "devices/manager/DeviceManagerClient.h"

#include <QList>
#include <QString>
#include <QStringList>

// A client that implements every callback and records each call with the light it named, in order.
class RecordingClient final : public DeviceManagerClient {
public:
    struct Call {
        QString callback;
        LightDevice* device;
    };

    explicit RecordingClient(bool needsUpdates = false) : m_needsUpdates(needsUpdates) {}

    void setNeedsDeviceUpdates(bool needs) { m_needsUpdates = needs; }
    void setDownloadsPairing(bool downloads) { m_downloadsPairing = downloads; }
    // How often the manager asked needsDeviceUpdates().
    int needsAsked() const { return m_needsAsked; }

    const QList<Call>& calls() const { return m_calls; }
    // The callback names, optionally only those naming the light.
    QStringList names(const LightDevice* device = nullptr) const;
    int count(const QString& callback) const;
    void clear() { m_calls.clear(); }

    bool needsDeviceUpdates() const override;
    // Recorded under the event's name.
    void deviceEvent(DeviceEvent event, LightDevice* device) override;
    bool shouldDownloadBluetoothPairing(LightDevice* device) override;

private:
    void record(const QString& callback, LightDevice* device);

    bool m_needsUpdates;
    bool m_downloadsPairing = false;
    mutable int m_needsAsked = 0;
    QList<Call> m_calls;
};
