#pragma once

#include "devices/light/DeviceServices.h"
#include "devices/light/LightSceneServices.h"
#include "devices/manager/DeviceManager.h"
#include "platform/NotificationCenter.h"
#include "platform/SystemClock.h"
#include "tests/support/TestDefaultsStore.h"
#include "tests/support/lightsim/SimulatedLight.h"

#include <QStringList>

#include <memory>
#include <vector>

// Simulated lights of the products, in this order, each listening on 127.0.0.1 and handed to the manager as its
// "_vlb._tcp." browser hands over a resolved service, then made reachable, which starts its initialisation. Light i
// has the serial number "SN<i>". A light that cannot listen or that the factory makes nothing for ends the benchmark.
std::vector<std::unique_ptr<SimulatedLight>> addSimulatedLights(DeviceManager& manager, const QStringList& products);
// As many lights of the one product.
std::vector<std::unique_ptr<SimulatedLight>> addSimulatedLights(DeviceManager& manager, int count,
                                                                const QString& product = QStringLiteral("Halvo"));

// Runs the event loop until the manager lists the number of lights, none of them still initialising; false when
// that did not happen within the wait's bound.
bool waitUntilListed(const DeviceManager& manager, int count);

// A device manager over the program's kind of services (the system clock, a notification centre, defaults in a file
// of its own, scene services) that lists simulated lights of the products; the benchmark ends when they do not all
// come up.
class SimulatedFleet final {
public:
    explicit SimulatedFleet(const QStringList& products);
    // As many lights of the one product.
    SimulatedFleet(int count, const QString& product);
    ~SimulatedFleet();
    SimulatedFleet(const SimulatedFleet&) = delete;
    SimulatedFleet& operator=(const SimulatedFleet&) = delete;

    DeviceManager& manager() { return m_manager; }
    Clock& clock() { return m_clock; }
    NotificationCenter& notificationCenter() { return m_notificationCenter; }
    // The defaults hold the program's registered values.
    Preferences preferences() { return m_defaults.preferences(); }

private:
    void waitForLights();

    SystemClock m_clock;
    NotificationCenter m_notificationCenter;
    TestDefaultsStore m_defaults;
    LightSceneServices m_scenes;
    DeviceServices m_services{m_clock, m_notificationCenter, m_defaults.preferences(), m_scenes};
    DeviceManager m_manager{m_services};
    std::vector<std::unique_ptr<SimulatedLight>> m_lights;
};
