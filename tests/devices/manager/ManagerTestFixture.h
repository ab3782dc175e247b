#pragma once

#include "devices/manager/DeviceManager.h"
#include "tests/devices/light/LightTestFixture.h"
#include "tests/support/fakediscovery/FakeServiceDiscovery.h"

#include <QByteArray>
#include <QList>

#include <algorithm>
#include <memory>
#include <utility>

// The light tests' ground (user defaults in a temporary folder, test services with a manual clock, simulated
// lights) with an update tick every 0.1 s, one step of the fixture's clocked waits, and managers whose browsers search
// through fake DNS-SD layers instead of the avahi-daemon.
class ManagerTestFixture : public LightTestFixture {
protected:
    void SetUp() override
    {
        LightTestFixture::SetUp();
        setDefault(QStringLiteral("devicesUpdateTimerInterval"), 0.1);
    }

    // A manager whose browsers' DNS-SD layers are appended to m_discoveries, in the order of the browsers.
    std::unique_ptr<DeviceManager> makeManager()
    {
        m_discoveries.clear();
        return std::make_unique<DeviceManager>(m_services.services, [this] {
            auto discovery = std::make_unique<FakeServiceDiscovery>();
            m_discoveries.append(discovery.get());
            return discovery;
        });
    }

    // A TXT record in its wire form: length-prefixed "key=value" strings.
    static QByteArray txtRecord(const QList<std::pair<QString, QString>>& entries)
    {
        QByteArray record;
        for (const auto& [key, value] : entries) {
            const QByteArray entry = (key + QLatin1Char('=') + value).toUtf8();
            record.append(static_cast<char>(entry.size()));
            record.append(entry);
        }
        return record;
    }

    // Hands the service to the manager as its "_vlb._tcp." browser would and makes the light reachable, which starts
    // its initialisation.
    static LightDevice* addLight(DeviceManager& manager, const NetService& service)
    {
        if (!manager.bonjourBrowserDidAddService(*manager.bonjourBrowsers().at(1), service)) {
            ADD_FAILURE() << "no light for " << service.name().toStdString();
            return nullptr;
        }
        LightDevice* light = manager.foundDevice(service);
        light->setReachable(true);
        return light;
    }

    // The same with the simulated light's service, its TXT record giving the product's device type and the serial
    // number.
    static LightDevice* addLight(DeviceManager& manager, const SimulatedLight& simulated, const QString& name)
    {
        NetService service = serviceFor(simulated, name);
        service.setTxtRecordData(txtRecord({{QStringLiteral("dt"), QString::number(simulated.product().deviceType)},
                                            {QStringLiteral("id"), simulated.serialNumber()}}));
        return addLight(manager, service);
    }

    // Until the manager lists the number of lights, none of them initialising.
    bool untilListed(const DeviceManager& manager, int count)
    {
        return advanceUntil([&manager, count] {
            const QList<LightDevice*> listed = manager.devices();
            return listed.size() == count && std::none_of(listed.begin(), listed.end(), [](const LightDevice* light) {
                       return light->initializing();
                   });
        });
    }

    // Owned by the browsers of the manager last made.
    QList<FakeServiceDiscovery*> m_discoveries;
};
