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
    void deviceDidConnect(LightDevice* device) override;
    void deviceDidDisconnect(LightDevice* device) override;
    void deviceNameDidChange(LightDevice* device) override;
    void deviceConfigurationWillChange(LightDevice* device) override;
    void deviceConfigurationDidChange(LightDevice* device) override;
    void deviceSettingsDidChange(LightDevice* device) override;
    void deviceInfoDidChange(LightDevice* device) override;
    void deviceApiEnabledDidChange(LightDevice* device) override;
    void batteryInfoDidChange(LightDevice* device) override;
    void willUploadScene(LightDevice* device) override;
    void didUploadScene(LightDevice* device) override;
    bool shouldDownloadBluetoothPairing(LightDevice* device) override;

private:
    void record(const char* callback, LightDevice* device);

    bool m_needsUpdates;
    bool m_downloadsPairing = false;
    mutable int m_needsAsked = 0;
    QList<Call> m_calls;
};
