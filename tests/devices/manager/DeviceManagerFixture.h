#pragma once

#include "devices/dnssd/BonjourBrowser.h"
#include "devices/manager/DeviceManager.h"
#include "tests/devices/manager/ManagerTestFixture.h"

#include <memory>

// The manager tests' ground with the one device manager a test works on, made before the test and released after
// it, before the services it uses go. Fixtures that own more over the manager release that first in their TearDown.
class DeviceManagerFixture : public ManagerTestFixture {
protected:
    void SetUp() override
    {
        ManagerTestFixture::SetUp();
        m_deviceManager = makeManager();
    }

    void TearDown() override
    {
        m_deviceManager.reset();
        ManagerTestFixture::TearDown();
    }

    DeviceManager& manager() { return *m_deviceManager; }
    // The browser of "_vlb._tcp.", which finds the network lights.
    BonjourBrowser& vlbBrowser() { return *manager().bonjourBrowsers().at(1); }

    std::unique_ptr<DeviceManager> m_deviceManager;
};
