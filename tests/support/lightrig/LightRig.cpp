/*
 * Runs simulated lights on loopback and the program's devices against them, with time taken from a
 * manual clock. A simulated light is started first, described as a network service, and then
 * either wrapped in a test light or announced to a device manager, which creates the device. The
 * waiting methods advance the clock until a condition holds. The rig owns the simulations and its
 * own manager; the discoveries and devices it points to belong to a manager.
 */
#include "tests/support/lightrig/LightRig.h"

#include "devices/http/HTTPDeviceConnection.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

LightRig::LightRig(Managers managers)
{
    // The requests' timeout is the shipped one: on the manual clock a light that never answers costs no real time,
    // and one that answers has a hundred looks of the clock to do so, however busy the machine.
    m_echoNetwork.silent = true;
    m_services.services.echoClientFactory = m_echoNetwork.factory();
    if (managers != Managers::none) {
        // Written before any manager is made, so the short interval is in place when one starts.
        // It is also set when the test makes its managers itself.
        setDefault(QStringLiteral("devicesUpdateTimerInterval"), 0.1);
    }
    if (managers == Managers::one) {
        m_manager = makeManager();
    }
}

LightRig::~LightRig()
{
    release();
}

void LightRig::release()
{
    // The manager goes before the simulated lights, so its devices are gone before the servers
    // they talk to.
    m_manager.reset();
    m_simulated.clear();
}

SimulatedLight& LightRig::simulate(const QString& product, const QString& serialNumber, const QString& address)
{
    const std::optional<SimulatedProduct> found = SimulatedProduct::named(product);
    if (!found) {
        // Ends the whole test program: without the light there is nothing to return a reference
        // to.
        qFatal("no simulated product %s", qPrintable(product));
    }
    auto light = std::make_unique<SimulatedLight>(*found, serialNumber);
    // Stalls are timed by the rig's clock, so they pass as the test advances it.
    light->setStallClock(m_services.clock);
    if (!light->listen(QHostAddress(address))) {
        qFatal("simulated light cannot listen on %s: %s", qPrintable(address), qPrintable(light->errorString()));
    }
    m_simulated.push_back(std::move(light));
    return *m_simulated.back();
}

NetService LightRig::serviceFor(const SimulatedLight& light, const QString& name)
{
    NetService service(name, QStringLiteral("_vlb._tcp."), QStringLiteral("local."));
    service.setHostName(light.address().toString());
    service.setPort(light.port());
    service.setAddresses({light.address()});
    return service;
}

std::unique_ptr<TestLight> LightRig::makeLight(const SimulatedLight& light, const QString& name,
                                               TestLight::Capabilities capabilities)
{
    return std::make_unique<TestLight>(m_management, serviceFor(light, name), capabilities);
}

void LightRig::bringUp(TestLight& light)
{
    light.setReachable(true);
    // A failed ASSERT leaves only this method; the calling test goes on unless it checks for the
    // failure.
    ASSERT_TRUE(advanceUntil([&light] { return !light.initializing(); })) << "the initialisation chain did not end";
}

bool LightRig::tickUntil(LightDevice& light, const std::function<bool()>& condition, std::chrono::milliseconds step)
{
    // The leading colons pick the free function, which takes a clock and a step; the member of the
    // same name would hide it.
    return ::advanceUntil(
        m_services.clock,
        [&] {
            if (condition()) {
                return true;
            }
            // The condition is checked before any traffic, so one that already holds causes no
            // request. Otherwise each step sends, and asks the light for data only when there was
            // nothing to send.
            if (!light.sendDataToDevicesIfNeeded()) {
                light.receiveDataFromDevicesIfNeeded();
            }
            return false;
        },
        step);
}

std::shared_ptr<std::vector<Clock::TimePoint>> LightRig::recordArrivals(SimulatedLight& light, const QByteArray& method,
                                                                        const QString& path)
{
    // Shared between the caller and the connection, so the list the caller holds keeps filling
    // while the light lives. The connection ends with the light, its context object.
    auto arrivals = std::make_shared<std::vector<Clock::TimePoint>>();
    QObject::connect(&light, &SimulatedLight::requestReceived, &light,
                     [this, arrivals, method, path](const RecordedRequest& request) {
                         if (request.method == method && request.path == path) {
                             arrivals->push_back(m_services.clock.now());
                         }
                     });
    return arrivals;
}

void LightRig::setDefault(const QString& key, const QVariant& value)
{
    m_services.defaults.store().setValue(key, value);
}

void LightRig::settleAfterReplies(const LightDevice& light, std::chrono::milliseconds span)
{
    // Replies are awaited first and the span follows, so their effects have time to show. The
    // light must have a connection.
    EXPECT_TRUE(waitUntil([&light] { return light.httpConnection()->outstandingRequestCount() == 0; }))
        << "a request stayed unanswered";
    settle(span);
}

void LightRig::settleUntilDelivered(const QList<LightDevice*>& lights, std::chrono::milliseconds span)
{
    // The opposite order to settleAfterReplies(): the span first lets requests start, then their
    // replies are awaited. Lights without a connection count as finished.
    settle(span);
    EXPECT_TRUE(waitUntil([&lights] {
        return std::all_of(lights.cbegin(), lights.cend(), [](const LightDevice* light) {
            return light->httpConnection() == nullptr || light->httpConnection()->outstandingRequestCount() == 0;
        });
    })) << "a request stayed unanswered";
}

std::unique_ptr<DeviceManager> LightRig::makeManager()
{
    // These are bare pointers to discoveries that a manager owns. Clearing them first leaves only
    // those of the newest manager.
    m_discoveries.clear();
    return std::make_unique<DeviceManager>(m_services.services, [this] {
        auto discovery = std::make_unique<FakeServiceDiscovery>();
        m_discoveries.append(discovery.get());
        return discovery;
    });
}

QByteArray LightRig::txtRecord(const QList<std::pair<QString, QString>>& entries)
{
    QByteArray record;
    for (const auto& [key, value] : entries) {
        const QByteArray entry = (key + QLatin1Char('=') + value).toUtf8();
        // Each entry follows a single byte with its length, counted in UTF-8 bytes and not in
        // characters: id=SN-1 is preceded by a byte of value 7. An entry must therefore stay
        // within 255 bytes.
        record.append(static_cast<char>(entry.size()));
        record.append(entry);
    }
    return record;
}

LightDevice* LightRig::addLight(DeviceManager& manager, const NetService& service)
{
    // The service is announced through the manager's second browser, so the manager needs at least
    // two.
    if (!manager.bonjourBrowserDidAddService(*manager.bonjourBrowsers().at(1), service)) {
        ADD_FAILURE() << "no light for " << service.name().toStdString();
        return nullptr;
    }
    LightDevice* light = manager.foundDevice(service);
    light->setReachable(true);
    return light;
}

LightDevice* LightRig::addLight(DeviceManager& manager, const SimulatedLight& simulated, const QString& name)
{
    NetService service = serviceFor(simulated, name);
    // The device type and serial number come from the simulation, so the announcement agrees with
    // the light behind it.
    service.setTxtRecordData(txtRecord({{QStringLiteral("dt"), QString::number(simulated.product().deviceType)},
                                        {QStringLiteral("id"), simulated.serialNumber()}}));
    return addLight(manager, service);
}

bool LightRig::untilListed(const DeviceManager& manager, int count)
{
    return advanceUntil([&manager, count] {
        const QList<LightDevice*> listed = manager.devices();
        // The count must match exactly, and a listed light still initialising keeps the wait
        // going.
        return listed.size() == count && std::none_of(listed.begin(), listed.end(),
                                                      [](const LightDevice* light) { return light->initializing(); });
    });
}

QList<LightDevice*> LightRig::bringUpLights(const std::vector<const char*>& products)
{
    QList<LightDevice*> lights;
    for (const char* product : products) {
        // Numbering runs on across calls, so names, serial numbers and addresses do not repeat.
        // The second light is Light 2 with SN-2, and its address ends in 3.
        const int number = ++m_lightCount;
        SimulatedLight& simulated = simulate(QString::fromLatin1(product), QStringLiteral("SN-%1").arg(number),
                                             QStringLiteral("127.0.0.%1").arg(number + 1));
        m_simulations.append(&simulated);
        lights.append(addLight(manager(), simulated, QStringLiteral("Light %1").arg(number)));
        // Waiting here before the next light starts keeps them listed one at a time. The count
        // covers only lights brought up by this method, so one added to the manager in another way
        // upsets it.
        if (!untilListed(manager(), m_lightCount)) {
            ADD_FAILURE() << "light " << number << " was not listed";
        }
    }
    return lights;
}

void LightRig::nameInListOrder(const QList<LightDevice*>& lights)
{
    for (qsizetype index = 0; index < lights.size(); ++index) {
        lights.at(index)->setName(QStringLiteral("Light %1").arg(index + 1));
    }
}

bool LightRig::untilTheLightHas(int index, const char* field, double value)
{
    // The index counts lights from bringUpLights(); those made directly with simulate() are not in
    // this list.
    const SimulatedLight* simulated = m_simulations.at(index);
    return advanceUntil([simulated, field, value] {
        // A copy that is not const, so that looking up an absent field gives null, which then
        // fails the number check.
        Json lights = simulated->state(LightDocument::Lights);
        const Json& reported = lights["lights"][0][field];
        // Allows for rounding on the way: for 50, a report of 50.4 passes and 50.5 does not.
        return reported.is_number() && std::abs(reported.get<double>() - value) < 0.5;
    });
}

void LightRig::runDeferredDeletes()
{
    // Objects given to deleteLater() are destroyed now, without a return to the event loop; other
    // posted events stay queued.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
