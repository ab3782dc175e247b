#pragma once

#include "devices/light/DeviceManagement.h"

#include <QList>
#include <QString>
#include <QStringList>

// A device manager for tests: records every report of every light, in order, and answers the light's questions
// with what the test set.
class RecordingDeviceManagement final : public DeviceManagement {
public:
    // The services outlive the manager.
    explicit RecordingDeviceManagement(DeviceServices& services) : m_services(services) {}

    struct Report {
        QString name;
        LightDevice* device;
        bool reachable; // for deviceReachabilityDidChange only
    };

    // The report names, optionally only those of one light.
    QStringList names(const LightDevice* device = nullptr) const;
    int count(const QString& name) const;
    void clear() { m_reports.clear(); }
    const QList<Report>& reports() const { return m_reports; }

    void setDownloadsPairing(bool downloads) { m_downloadsPairing = downloads; }
    void setVisibleDevices(const QList<LightDevice*>& devices) { m_visibleDevices = devices; }

    void deviceInitialized(LightDevice* device) override;
    void deviceReachabilityDidChange(LightDevice* device, bool reachable) override;
    void deviceDidHide(LightDevice* device) override;
    void deviceDidUnhide(LightDevice* device) override;
    // Recorded under the event's name.
    void report(DeviceEvent event, LightDevice* device) override;
    bool shouldDownloadBluetoothPairing(LightDevice* device) override;
    DeviceServices& services() const override { return m_services; }
    QList<LightDevice*> visibleDevices() const override { return m_visibleDevices; }
    bool isInGroupedUpdate() const override { return m_inGroupedUpdate; }
    void setIsInGroupedUpdate(bool inGroupedUpdate) override { m_inGroupedUpdate = inGroupedUpdate; }
    // What the delegate answers; false unless a test links the controls.
    bool shouldLinkAccessoryControls() override { return m_linksAccessoryControls; }
    void setLinksAccessoryControls(bool links) { m_linksAccessoryControls = links; }

private:
    void record(const QString& name, LightDevice* device, bool reachable = false);

    DeviceServices& m_services;
    QList<Report> m_reports;
    bool m_downloadsPairing = false;
    QList<LightDevice*> m_visibleDevices;
    bool m_inGroupedUpdate = false;
    bool m_linksAccessoryControls = false;
};
