#pragma once

#include "devices/dnssd/BonjourBrowser.h"
#include "devices/manager/DeviceManager.h"
#include "tests/devices/light/RecordingDeviceManagement.h"
#include "tests/devices/light/TestLight.h"
#include "tests/devices/pinger/FakeEchoClient.h"
#include "tests/support/fakediscovery/FakeServiceDiscovery.h"
#include "tests/support/lightsim/SimulatedLight.h"
#include "tests/support/services/TestDeviceServices.h"
#include "tests/support/timing/ClockedWait.h"
#include "tests/support/timing/EventLoopWait.h"

#include <QByteArray>
#include <QList>

#include <chrono>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// The ground of the tests over lights: test services (a manual clock, a user-defaults store in a temporary folder), a
// recording manager for light objects made alone, scripted echo clients for the lights' pingers, simulated lights on
// loopback addresses, and device managers whose browsers search through fake DNS-SD layers instead of the
// avahi-daemon. The simulated lights answer on the event loop in real time; the lights' timers, their HTTP timeouts
// included, and the simulated lights' scripted stalls run on the manual clock.
//
// A test holds the rig as a member and releases it once what it keeps over the rig's manager (windows, popovers,
// servers) is gone, and before what the lights use (scene services) goes.
class LightRig final {
public:
    // The device managers of the rig.
    enum class Managers {
        // None: light objects alone, on the recording manager.
        none,
        // Those the test makes with makeManager(), with an update tick every 0.1 s, one step of the rig's clocked
        // waits.
        madeByTheTest,
        // The rig's own, manager(), made with the rig, with the same tick, and released before the simulated lights
        // and the services go.
        one,
    };

    explicit LightRig(Managers managers = Managers::none);
    ~LightRig();
    LightRig(const LightRig&) = delete;
    LightRig& operator=(const LightRig&) = delete;

    TestDeviceServices& services() { return m_services; }
    ManualClock& clock() { return m_services.clock; }
    // The manager of light objects made without a device manager (makeLight()).
    RecordingDeviceManagement& management() { return m_management; }
    // The network the lights' pingers see: silent unless a test says otherwise, so reachability changes only when a
    // test sets it.
    FakeNetwork& echoNetwork() { return m_echoNetwork; }

    // A simulated light of the product (name or class) listening on a free port of the address.
    SimulatedLight& simulate(const QString& product, const QString& serialNumber,
                             const QString& address = QStringLiteral("127.0.0.1"));
    // The resolved "_vlb._tcp." service of the simulated light.
    static NetService serviceFor(const SimulatedLight& light, const QString& name);
    std::unique_ptr<TestLight> makeLight(const SimulatedLight& light, const QString& name,
                                         TestLight::Capabilities capabilities = {});
    // Makes the light reachable and waits until its initialisation chain has ended.
    void bringUp(TestLight& light);
    // Calls the light's tick the way the manager does (send, then poll when nothing was sent) at every step of the
    // clock until the condition holds.
    bool tickUntil(LightDevice& light, const std::function<bool()>& condition,
                   std::chrono::milliseconds step = std::chrono::milliseconds(200));

    // Runs the event loop while the clock crosses the span, so that anything that should not happen has the chance
    // to.
    void settle(std::chrono::milliseconds span) { advanceFor(m_services.clock, span); }
    // The same once the light's HTTP requests in flight are answered, as a light answers long before any timer of
    // its falls due.
    void settleAfterReplies(const LightDevice& light, std::chrono::milliseconds span);
    // For checks that nothing (more) reached the lights: settle(span), then the event loop runs until none of the
    // lights has an HTTP request in flight. A request reaches its simulated light in real time, however little the
    // clock moved: one sent as the span ended has arrived when the check looks, wherever the machine is busy.
    void settleUntilDelivered(const QList<LightDevice*>& lights, std::chrono::milliseconds span);
    // Runs the event loop, the clock moving a tenth of a second at every look, until the condition holds or the
    // real-time limit passes.
    bool advanceUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds limit = std::chrono::seconds(20))
    {
        return ::advanceUntil(m_services.clock, condition, std::chrono::milliseconds(100), limit);
    }
    void setDefault(const QString& key, const QVariant& value);
    // The clock's times at which the simulated light receives the requests to the path from now on.
    std::shared_ptr<std::vector<Clock::TimePoint>> recordArrivals(SimulatedLight& light, const QByteArray& method,
                                                                  const QString& path);

    // A manager whose browsers' DNS-SD layers are appended to discoveries(), in the order of the browsers.
    std::unique_ptr<DeviceManager> makeManager();
    // The DNS-SD layers of the manager last made, owned by its browsers.
    const QList<FakeServiceDiscovery*>& discoveries() const { return m_discoveries; }
    // The rig's own manager (Managers::one).
    DeviceManager& manager() const { return *m_manager; }
    // Lets the rig's manager go before the rest of the rig, for a test that ends what the manager holds first.
    void releaseManager() { m_manager.reset(); }
    // Lets the manager and then the simulated lights go, before what the test keeps beside the rig (scene services,
    // clients of the manager) goes.
    void release();
    // The browser of "_vlb._tcp.", which finds the network lights.
    BonjourBrowser& vlbBrowser() { return *manager().bonjourBrowsers().at(1); }

    // A TXT record in its wire form: length-prefixed "key=value" strings.
    static QByteArray txtRecord(const QList<std::pair<QString, QString>>& entries);
    // Hands the service to the manager as its "_vlb._tcp." browser would and makes the light reachable, which starts
    // its initialisation.
    static LightDevice* addLight(DeviceManager& manager, const NetService& service);
    // The same with the simulated light's service, its TXT record giving the product's device type and the serial
    // number.
    static LightDevice* addLight(DeviceManager& manager, const SimulatedLight& simulated, const QString& name);
    // Until the manager lists the number of lights, none of them initialising.
    bool untilListed(const DeviceManager& manager, int count);

    // Simulated lights of the products, listed by the rig's manager in this order and initialised; each with the
    // serial number "SN-<n>" and the name "Light <n>", counting on from the lights before.
    QList<LightDevice*> bringUpLights(const std::vector<const char*>& products);
    // The simulated lights of bringUpLights(), in the order of the lights.
    const QList<SimulatedLight*>& simulations() const { return m_simulations; }
    // Counts in a simulated light that the test lists its own way, after those of bringUpLights().
    void addSimulation(SimulatedLight& simulated) { m_simulations.append(&simulated); }
    // The list shows the lights in name order, and the lights' own names need not follow the order they were brought
    // up in: renames them "Light 1", "Light 2", … in the order given, which the list then follows.
    static void nameInListOrder(const QList<LightDevice*>& lights);
    // Until the simulated light of the light with the index (in the order brought up) reports the value, as the
    // manager's ticks upload it.
    bool untilTheLightHas(int index, const char* field, double value);
    // Runs the deletions the event loop would run.
    static void runDeferredDeletes();

private:
    TestDeviceServices m_services;
    RecordingDeviceManagement m_management{m_services.services};
    FakeNetwork m_echoNetwork;
    std::vector<std::unique_ptr<SimulatedLight>> m_simulated;
    QList<SimulatedLight*> m_simulations;
    int m_lightCount = 0;
    QList<FakeServiceDiscovery*> m_discoveries;
    std::unique_ptr<DeviceManager> m_manager;
};
