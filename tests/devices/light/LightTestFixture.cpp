/*
 * Prepares the echo network and the clock for light tests and builds simulated lights together
 * with the light objects that talk to them. A test calls simulate first, passes the result to
 * makeLight and may then use bringUp; serviceFor joins the two by describing where the simulated
 * light listens. The waiting helpers move the manual clock in m_services, which also stamps
 * recorded arrivals.
 */
#include "tests/devices/light/LightTestFixture.h"

#include "devices/http/HTTPDeviceConnection.h"
#include "platform/UserDefaults.h"

using namespace std::chrono_literals;

void LightTestFixture::SetUp()
{
    // The requests' timeout is the shipped one: on the manual clock a light that never answers costs no real time,
    // and one that answers has a hundred looks of the clock to do so, however busy the machine.
    m_echoNetwork.silent = true;
    // Has to be in place before a light is made, so that its pinger meets the silent network.
    m_services.services.echoClientFactory = m_echoNetwork.factory();
}

void LightTestFixture::TearDown()
{
    m_simulated.clear();
}

SimulatedLight& LightTestFixture::simulate(const QString& product, const QString& serialNumber, const QString& address)
{
    const std::optional<SimulatedProduct> found = SimulatedProduct::named(product);
    if (!found) {
        qFatal("no simulated product %s", qPrintable(product));
    }
    auto light = std::make_unique<SimulatedLight>(*found, serialNumber);
    light->setStallClock(m_services.clock);
    if (!light->listen(QHostAddress(address))) {
        qFatal("simulated light cannot listen on %s: %s", qPrintable(address), qPrintable(light->errorString()));
    }
    // The vector holds pointers, so the returned reference stays valid when later lights make it
    // grow; TearDown ends it.
    m_simulated.push_back(std::move(light));
    return *m_simulated.back();
}

NetService LightTestFixture::serviceFor(const SimulatedLight& light, const QString& name)
{
    NetService service(name, QStringLiteral("_vlb._tcp."), QStringLiteral("local."));
    // The address doubles as the host name. It and the port are copied here, so the light must
    // already be listening.
    service.setHostName(light.address().toString());
    service.setPort(light.port());
    service.setAddresses({light.address()});
    return service;
}

std::unique_ptr<TestLight> LightTestFixture::makeLight(const SimulatedLight& light, const QString& name,
                                                       TestLight::Capabilities capabilities)
{
    return std::make_unique<TestLight>(m_manager, serviceFor(light, name), capabilities);
}

void LightTestFixture::bringUp(TestLight& light)
{
    light.setReachable(true);
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_TRUE(advanceUntil([&light] { return !light.initializing(); })) << "the initialisation chain did not end";
}

bool LightTestFixture::tickUntil(LightDevice& light, const std::function<bool()>& condition,
                                 std::chrono::milliseconds step)
{
    return ::advanceUntil(
        m_services.clock,
        [&] {
            // Checked before the tick, so a condition that already holds causes no send or poll.
            if (condition()) {
                return true;
            }
            if (!light.sendDataToDevicesIfNeeded()) {
                light.receiveDataFromDevicesIfNeeded();
            }
            return false;
        },
        step);
}

std::shared_ptr<std::vector<Clock::TimePoint>>
LightTestFixture::recordArrivals(SimulatedLight& light, const QByteArray& method, const QString& path)
{
    auto arrivals = std::make_shared<std::vector<Clock::TimePoint>>();
    // The light is also the connection's context, so recording ends with it, while the shared
    // vector stays with the caller.
    QObject::connect(&light, &SimulatedLight::requestReceived, &light,
                     [this, arrivals, method, path](const RecordedRequest& request) {
                         if (request.method == method && request.path == path) {
                             arrivals->push_back(m_services.clock.now());
                         }
                     });
    return arrivals;
}

void LightTestFixture::setDefault(const QString& key, const QVariant& value)
{
    m_services.defaults.store().setValue(key, value);
}

void LightTestFixture::settleAfterReplies(const LightDevice& light, std::chrono::milliseconds span)
{
    // The clock stands still until the replies are in, since moving it could run a pending request
    // into its timeout.
    EXPECT_TRUE(waitUntil([&light] { return light.httpConnection()->outstandingRequestCount() == 0; }))
        << "a request stayed unanswered";
    settle(span);
}
