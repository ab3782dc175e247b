#include "securechannel/websocket/WebSocketDeviceConnection.h"
#include "tests/devices/secure/SecureLights.h"
#include "tests/support/lightrig/LightRigFixtures.h"
#include "tests/support/lightsim/SecureLightEndpoint.h"

#include <QCoreApplication>
#include <QPointer>

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;

// How a secure channel ends: with a normal closure (1000) that the light sees as a close frame, both when the
// device manager stops and when the light object goes away.
class SecureChannelEndTest : public DeviceManagerFixture {
protected:
    void SetUp() override
    {
        DeviceManagerFixture::SetUp();
        m_simulated = &SecureLights::simulate(m_rig, QStringLiteral("SN-SECURE-2"), QStringLiteral("127.0.0.42"));
        SecureLights::listen(*m_simulated);
        m_service = SecureLights::service(*m_simulated, QStringLiteral("Vell Rix"));
        // The browser of "_vlb._tcp." finds the light; the product table makes its object.
        m_light = LightRig::addLight(m_rig.manager(), m_service);
        ASSERT_NE(m_light, nullptr);
        ASSERT_EQ(m_light->productClassName(), QStringLiteral("VantorVellRixDevice"));
        ASSERT_TRUE(m_rig.untilListed(m_rig.manager(), 1));
        ASSERT_NE(m_light->webSocketConnection(), nullptr);
        ASSERT_EQ(m_simulated->secureEndpoint()->clientCount(), 1);
    }

    const QList<std::optional<int>>& closings() const { return m_simulated->secureEndpoint()->closings(); }

    SimulatedLight* m_simulated = nullptr;
    NetService m_service{QString(), QString(), QString()};
    QPointer<LightDevice> m_light;
};

TEST_F(SecureChannelEndTest, StoppingTheManagerClosesTheChannelNormallyAndTheNextRequestOpensItAgain)
{
    m_rig.manager().start();
    m_rig.settle(2s);
    m_rig.manager().stop();

    EXPECT_EQ(m_light->webSocketConnection(), nullptr);
    ASSERT_TRUE(m_rig.advanceUntil([this] { return !closings().isEmpty(); }));
    EXPECT_EQ(closings(), QList<std::optional<int>>{1000});

    std::optional<bool> polled;
    m_light->requestGetLightValues([&polled](bool success) { polled = success; });
    ASSERT_TRUE(m_rig.advanceUntil([&polled] { return polled.has_value(); }));
    EXPECT_TRUE(*polled);
    EXPECT_EQ(m_simulated->secureEndpoint()->clientCount(), 1);
}

TEST_F(SecureChannelEndTest, LightThatGoesAwayClosesItsChannelNormally)
{
    // The service goes away: the manager removes the light and releases it.
    m_rig.manager().removeDevice(m_service);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(m_light.isNull());

    ASSERT_TRUE(m_rig.advanceUntil([this] { return !closings().isEmpty(); }));
    EXPECT_EQ(closings(), QList<std::optional<int>>{1000});
    EXPECT_EQ(m_simulated->secureEndpoint()->clientCount(), 0);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
