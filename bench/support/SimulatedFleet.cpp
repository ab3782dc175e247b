/*
 * Builds fleets of simulated lights for benchmarks and enters them into a device manager without a
 * network browser running. The adding functions start each light on loopback, describe it as a
 * resolved service and pass that to the manager; they return before the lights have initialised.
 * The wait then turns the event loop until the manager's list has settled. SimulatedFleet joins
 * both steps in its constructors, so a benchmark gets a manager ready for use or the process ends.
 */
#include "bench/support/SimulatedFleet.h"

#include "tests/support/timing/EventLoopWait.h"

#include <algorithm>

std::vector<std::unique_ptr<SimulatedLight>> addSimulatedLights(DeviceManager& manager, const QStringList& products)
{
    std::vector<std::unique_ptr<SimulatedLight>> lights;
    for (qsizetype index = 0; index < products.size(); ++index) {
        const QString& product = products[index];
        const std::optional<SimulatedProduct> simulatedProduct = SimulatedProduct::named(product);
        if (!simulatedProduct) {
            qFatal("no simulated product %s", qPrintable(product));
        }
        const QByteArray deviceType = "dt=" + QByteArray::number(simulatedProduct->deviceType);
        auto simulated = std::make_unique<SimulatedLight>(*simulatedProduct, QStringLiteral("SN%1").arg(index));
        if (!simulated->listen(QHostAddress(QStringLiteral("127.0.0.1")))) {
            qFatal("simulated light cannot listen: %s", qPrintable(simulated->errorString()));
        }
        // The index keeps service names apart when a product repeats: two "Halvo" lights become
        // "Halvo 0" and "Halvo 1".
        NetService service(QStringLiteral("%1 %2").arg(product).arg(index), QStringLiteral("_vlb._tcp."));
        service.setHostName(QStringLiteral("127.0.0.1"));
        service.setPort(simulated->port());
        service.setAddresses({simulated->address()});
        // A TXT record stores each string behind one length byte, so a device type of 53 gives the
        // byte 5 followed by "dt=53".
        service.setTxtRecordData(static_cast<char>(deviceType.size()) + deviceType);
        if (!manager.bonjourBrowserDidAddService(*manager.bonjourBrowsers().at(1), service)) {
            qFatal("the factory made no light for the service");
        }
        // The lookup finds a device only once the manager has accepted the service, so this
        // follows the check above.
        manager.foundDevice(service)->setReachable(true);
        lights.push_back(std::move(simulated));
    }
    return lights;
}

std::vector<std::unique_ptr<SimulatedLight>> addSimulatedLights(DeviceManager& manager, int count,
                                                                const QString& product)
{
    return addSimulatedLights(manager, QStringList(count, product));
}

bool waitUntilListed(const DeviceManager& manager, int count)
{
    return waitUntil([&manager, count] {
        const QList<LightDevice*> listed = manager.devices();
        // The count must match exactly: a surplus light keeps the wait going, and a count of 0
        // holds at once for an empty list.
        return listed.size() == count && std::none_of(listed.begin(), listed.end(),
                                                      [](const LightDevice* light) { return light->initializing(); });
    });
}

SimulatedFleet::SimulatedFleet(const QStringList& products)
{
    m_defaults.registerTable();
    m_lights = addSimulatedLights(m_manager, products);
    waitForLights();
}

SimulatedFleet::SimulatedFleet(int count, const QString& product)
{
    m_defaults.registerTable();
    m_lights = addSimulatedLights(m_manager, count, product);
    waitForLights();
}

// Members go in reverse order of declaration: first the simulated lights, then the manager, and
// only then the services it was built on.
SimulatedFleet::~SimulatedFleet() = default;

void SimulatedFleet::waitForLights()
{
    if (!waitUntilListed(m_manager, static_cast<int>(m_lights.size()))) {
        qFatal("the lights did not come up");
    }
}
