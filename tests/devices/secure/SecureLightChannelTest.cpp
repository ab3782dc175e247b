#include "devices/firmware/FirmwareUpdate.h"
#include "devices/firmware/FirmwareUpdater.h"
#include "devices/products/ProductTable.h"
#include "securechannel/certificates/CACertificates.h"
#include "securechannel/certificates/CertificateManager.h"
#include "securechannel/websocket/WebSocketDeviceConnection.h"
#include "tests/devices/firmware/RecordingFirmwareDelegate.h"
#include "tests/devices/firmware/TestFirmwareImage.h"
#include "tests/devices/secure/SecureLights.h"
#include "tests/support/LightRecords.h"
#include "tests/support/LogCapture.h"
#include "tests/support/lightrig/LightRigFixtures.h"
#include "tests/support/lightsim/RecordedRequest.h"
#include "tests/support/lightsim/SecureLightEndpoint.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrlQuery>

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;

const QString lightsPath = QStringLiteral("/velbrin/lights");
const QString settingsPath = QStringLiteral("/velbrin/lights/settings");
const QString accessoryInfoPath = QStringLiteral("/velbrin/accessory-info");

// A light that speaks the secure channel from a certificate folder of the test's choice.
class FolderLight final : public LightDevice {
public:
    FolderLight(DeviceManagement& manager, NetService service, QString folder)
        : LightDevice(manager, std::move(service),
                      ProductTraits{.certificatesDirectoryName = std::move(folder),
                                    .supportsWebSockets = CapabilityRule::always()})
    {
    }
};

// A Vantor Vell Rix light object against a simulated light of that model that serves its API over the TLS
// WebSocket, with a server identity from the application's own authority.
class SecureLightChannelTest : public LightTestFixture {
protected:
    void SetUp() override
    {
        LightTestFixture::SetUp();
        m_simulated = &SecureLights::simulate(m_rig, QStringLiteral("SN-SECURE-1"), QStringLiteral("127.0.0.41"));
    }

    std::unique_ptr<LightDevice> makeSecureLight()
    {
        return ProductTable::row(DeviceType::Code214)
            .make(m_rig.management(), SecureLights::service(*m_simulated, QStringLiteral("Vell Rix")));
    }

    // A light of the application's authority, made reachable and initialised over the channel.
    std::unique_ptr<LightDevice> bringUpSecureLight()
    {
        SecureLights::listen(*m_simulated);
        std::unique_ptr<LightDevice> light = makeSecureLight();
        light->setReachable(true);
        EXPECT_TRUE(m_rig.advanceUntil([&light] { return !light->initializing(); }))
            << "the initialisation chain did not end";
        EXPECT_NE(light->currentAccessoryInfo(), nullptr);
        return light;
    }

    // Ticks the light the way the manager does while the clock crosses the span.
    void tickFor(LightDevice& light, std::chrono::milliseconds span)
    {
        const Clock::TimePoint end = m_rig.services().clock.now() + span;
        m_rig.tickUntil(light, [&] { return m_rig.services().clock.now() >= end; });
    }

    SimulatedLight* m_simulated = nullptr;
};

TEST_F(SecureLightChannelTest, InitialisesAndUploadsOverTheChannel)
{
    const std::unique_ptr<LightDevice> light = bringUpSecureLight();

    ASSERT_NE(light->webSocketConnection(), nullptr);
    EXPECT_TRUE(light->webSocketConnection()->socketURL().toString().startsWith(QStringLiteral("wss://127.0.0.41:")));
    EXPECT_EQ(m_simulated->secureEndpoint()->clientCount(), 1);
    // The secure endpoint is the only way to the light the service names: everything went over the channel.
    EXPECT_EQ(requestLines(m_simulated->requests()),
              QStringList({QStringLiteral("GET ") + accessoryInfoPath, QStringLiteral("GET ") + settingsPath,
                           QStringLiteral("GET ") + lightsPath}));
    EXPECT_EQ(light->currentAccessoryInfo()->serialNumber(), QStringLiteral("SN-SECURE-1"));
    ASSERT_NE(light->currentLightValues(), nullptr);
    ASSERT_NE(light->currentLightSettings(), nullptr);

    const double brightness = light->currentLightValues()->brightness() == 37 ? 38 : 37;
    workingValues(*light).setBrightness(brightness);
    ASSERT_TRUE(m_rig.tickUntil(
        *light, [&light, brightness] { return light->originalLightValues()->brightness() == brightness; }));

    const QList<RecordedRequest> uploads = m_simulated->requestsTo("PUT", lightsPath);
    ASSERT_EQ(uploads.size(), 1);
    const std::optional<Json> sent = JsonCoding::parse(uploads[0].body);
    ASSERT_TRUE(sent);
    EXPECT_EQ((*sent)["lights"][0]["brightness"], brightness);
    EXPECT_EQ(m_simulated->state(LightDocument::Lights)["lights"][0]["brightness"], brightness);
    EXPECT_EQ(m_simulated->secureEndpoint()->clientCount(), 1) << "the upload took a second connection";
}

// The channel goes to the address discovery resolved: the light's host name is not looked up again, so a name that
// no longer resolves (a light that is leaving, whose address record went first) neither keeps it from being reached
// nor leaves a lookup for the program's end to wait for.
TEST_F(SecureLightChannelTest, TheChannelGoesToTheResolvedAddressWithoutLookingTheHostNameUp)
{
    SecureLights::listen(*m_simulated);
    NetService service = SecureLights::service(*m_simulated, QStringLiteral("Vell Rix"));
    service.setHostName(QStringLiteral("vell-rix-that-left.invalid"));
    const std::unique_ptr<LightDevice> light =
        ProductTable::row(DeviceType::Code214).make(m_rig.management(), std::move(service));
    light->setReachable(true);
    ASSERT_TRUE(m_rig.advanceUntil([&light] { return !light->initializing(); }));

    ASSERT_NE(light->currentAccessoryInfo(), nullptr) << "the light was not reached";
    EXPECT_EQ(light->webSocketConnection()->socketURL().host(), QStringLiteral("127.0.0.41"));
    EXPECT_EQ(m_simulated->secureEndpoint()->clientCount(), 1);
}

// A link-local address is usable only with its zone, the interface of this host it was found on. The socket names in
// its handshake the host it connects to, and the zone means nothing to the light (one that checks the host may refuse
// the handshake): a light resolved to such an address is reached by its host name, and its URL carries no zone.
TEST_F(SecureLightChannelTest, AChannelToALightFoundAtALinkLocalAddressNamesNoZone)
{
    SecureLights::listen(*m_simulated);
    NetService service = SecureLights::service(*m_simulated, QStringLiteral("Vell Rix"));
    // A host name the resolver answers at once, here the light's own address.
    service.setHostName(QStringLiteral("127.0.0.41"));
    service.setAddresses({QHostAddress(QStringLiteral("fe80::41%lo"))});
    const std::unique_ptr<LightDevice> light =
        ProductTable::row(DeviceType::Code214).make(m_rig.management(), std::move(service));
    light->setReachable(true);
    ASSERT_TRUE(m_rig.advanceUntil([&light] { return !light->initializing(); }));

    ASSERT_NE(light->currentAccessoryInfo(), nullptr) << "the light was not reached";
    const QUrl url = light->webSocketConnection()->socketURL();
    EXPECT_FALSE(url.toString(QUrl::FullyEncoded).contains(QLatin1Char('%'))) << url.toString().toStdString();
    EXPECT_EQ(m_simulated->secureEndpoint()->handshakeHosts(),
              QList<QByteArray>{"127.0.0.41:" + QByteArray::number(url.port())});
}

// A light whose service resolved to another address of the same host (its other family, after the address it was
// reached at went with an old lease) is handed that address: the channel goes there from then on.
TEST_F(SecureLightChannelTest, AChannelFollowsTheLightToTheAddressItIsHanded)
{
    SecureLights::listen(*m_simulated);
    NetService service = SecureLights::service(*m_simulated, QStringLiteral("Vell Rix"));
    service.setAddresses({QHostAddress(QStringLiteral("127.0.0.254"))});
    const std::unique_ptr<LightDevice> light =
        ProductTable::row(DeviceType::Code214).make(m_rig.management(), std::move(service));
    light->setReachable(true);
    ASSERT_TRUE(m_rig.advanceUntil([&light] { return light->webSocketConnection() != nullptr; }));
    EXPECT_EQ(light->webSocketConnection()->socketURL().host(), QStringLiteral("127.0.0.254"));

    light->reachAt({QHostAddress(QStringLiteral("127.0.0.41"))});
    EXPECT_EQ(light->webSocketConnection()->socketURL().host(), QStringLiteral("127.0.0.41"));
    EXPECT_EQ(light->ipAddress(), QStringLiteral("127.0.0.41"));
    ASSERT_TRUE(m_rig.advanceUntil([&light] { return light->currentAccessoryInfo() != nullptr; }))
        << "the light was not reached at the address it was handed";
    EXPECT_EQ(m_simulated->secureEndpoint()->clientCount(), 1);
}

TEST_F(SecureLightChannelTest, PushedLightValuesUpdateTheLightWhichIsNeverPolled)
{
    const std::unique_ptr<LightDevice> light = bringUpSecureLight();
    m_simulated->clearRequests();
    m_rig.management().clear();

    // Unset poll intervals make every document due at every tick for a light that is polled.
    tickFor(*light, 10s);
    EXPECT_TRUE(m_simulated->requests().isEmpty()) << requestLines(m_simulated->requests()).join(u',').toStdString();

    Json pushed = m_simulated->state(LightDocument::Lights);
    const int brightness = pushed["lights"][0]["brightness"] == 61 ? 62 : 61;
    pushed["lights"][0]["brightness"] = brightness;
    m_simulated->setState(LightDocument::Lights, pushed);

    ASSERT_TRUE(m_rig.tickUntil(*light, [&light, brightness] {
        return light->currentLightValues()->brightness() == brightness &&
               light->originalLightValues()->brightness() == brightness;
    }));
    EXPECT_EQ(m_rig.management().names(light.get()), QStringList({QStringLiteral("deviceConfigurationWillChange"),
                                                                  QStringLiteral("deviceConfigurationDidChange")}));
    tickFor(*light, 5s);
    EXPECT_TRUE(m_simulated->requests().isEmpty()) << "the light was asked for what it pushes";
}

TEST_F(SecureLightChannelTest, RepliesInReverseOrderReachTheirOwnRequests)
{
    const std::unique_ptr<LightDevice> light = bringUpSecureLight();
    m_simulated->faults().add(RequestMatch::to("GET", lightsPath), Fault::stall(60ms));
    QStringList completions;

    light->requestGetLightValues(
        [&completions](bool success) { completions.append(QStringLiteral("lights %1").arg(success)); });
    light->requestGetLightSettings(
        [&completions](bool success) { completions.append(QStringLiteral("settings %1").arg(success)); });

    // A reply handed to the other request would not decode as its document and complete with false.
    ASSERT_TRUE(m_rig.advanceUntil([&completions] { return completions.size() == 2; }));
    EXPECT_EQ(completions, QStringList({QStringLiteral("settings 1"), QStringLiteral("lights 1")}));
    EXPECT_FALSE(light->updatingLightValues());
    EXPECT_FALSE(light->updatingLightSettings());
}

struct TimeoutCase {
    double setting;
    std::chrono::seconds expected;
};

TEST_F(SecureLightChannelTest, UnansweredRequestEndsAfterTheRequestTimeout)
{
    const std::unique_ptr<LightDevice> light = bringUpSecureLight();
    for (const TimeoutCase& c : {TimeoutCase{2.0, 15s}, TimeoutCase{6.0, 6s}}) {
        SCOPED_TRACE(testing::Message() << "httpRequestTimeout " << c.setting);
        m_rig.setDefault(QStringLiteral("httpRequestTimeout"), c.setting);
        m_simulated->faults().add(RequestMatch::to("GET", lightsPath), Fault::silence());
        LogCapture capture;
        std::optional<bool> result;
        const Clock::TimePoint sentAt = m_rig.services().clock.now();
        Clock::TimePoint endedAt;

        light->requestGetLightValues([this, &result, &endedAt](bool success) {
            result = success;
            endedAt = m_rig.services().clock.now();
        });

        ASSERT_TRUE(m_rig.advanceUntil([&result] { return result.has_value(); }));
        EXPECT_FALSE(*result);
        // The time-out runs on the clock from the moment the request went out.
        EXPECT_EQ(endedAt - sentAt, c.expected);
        EXPECT_FALSE(light->updatingLightValues());
        EXPECT_EQ(capture.count(QStringLiteral("got error for request")), 1);
    }
}

TEST_F(SecureLightChannelTest, FirmwareTravelsAsBinaryFramesAndTheLightComesBackWithIt)
{
    const std::unique_ptr<LightDevice> light = bringUpSecureLight();
    m_simulated->setRestartDuration(20ms);
    int restarts = 0;
    QObject::connect(m_simulated, &SimulatedLight::restarted, [&restarts] { ++restarts; });
    FirmwareUpdater& updater = FirmwareUpdater::forLight(*light);
    RecordingFirmwareDelegate delegate(*light, updater);
    QTemporaryDir images;
    ASSERT_TRUE(images.isValid());
    const quint16 build = static_cast<quint16>(m_simulated->product().firmwareBuildNumber + 7);
    const QByteArray image = TestFirmwareImage::make(20000, {3, 0, 1}, build);
    const QString path = images.filePath(QStringLiteral("picked.bin"));
    TestFirmwareImage::write(path, image);
    m_simulated->clearRequests();

    ASSERT_TRUE(
        updater.requestPrepareFirmwareUpdate(FirmwareUpdate::load(path, light->firmwareUpdateChunkSize()).take()));
    ASSERT_TRUE(m_rig.advanceUntil(
        [&delegate] { return delegate.calls.contains(QStringLiteral("firmwareUpdateDidExecute")); }));
    ASSERT_TRUE(m_rig.advanceUntil([&restarts] { return restarts > 0; })) << "the light did not restart";
    // The restart cut the channel off; the light notices before it initialises again.
    ASSERT_TRUE(m_rig.advanceUntil([&light] { return light->webSocketConnection()->socket() == nullptr; }));
    // What the pinger does once the light is back: it notices the light went away and came back.
    light->setReachable(false);
    light->setReachable(true);
    ASSERT_TRUE(m_rig.advanceUntil([&delegate] { return delegate.ended(); }, 10s));

    EXPECT_EQ(delegate.calls,
              QStringList({QStringLiteral("firmwareUpdatePrepared"), QStringLiteral("firmwareDataRequestSent"),
                           QStringLiteral("firmwareDataRequestSent"), QStringLiteral("firmwareDataUploaded"),
                           QStringLiteral("firmwareUpdateDidExecute"), QStringLiteral("firmwareUpdateSucceeded")}));
    // Network pieces of this model are 8192 bytes, each placed by the offset its frame carries.
    QList<qsizetype> offsets;
    QList<qsizetype> sizes;
    for (const FirmwareReceiver::Piece& piece : m_simulated->firmwarePieces()) {
        offsets.append(piece.offset);
        sizes.append(piece.size);
    }
    EXPECT_EQ(offsets, QList<qsizetype>({0, 8192, 16384}));
    EXPECT_EQ(sizes, QList<qsizetype>({8192, 8192, 3616}));
    EXPECT_EQ(m_simulated->firmwareImage(), image);
    EXPECT_EQ(light->currentAccessoryInfo()->firmwareBuildNumber(), build);
}

TEST_F(SecureLightChannelTest, LightOfAnotherAuthorityIsRefusedAndHearsNoRequest)
{
    QTemporaryDir strangersData;
    ASSERT_TRUE(strangersData.isValid());
    SecureLights::listen(*m_simulated, strangersData.path());
    const std::unique_ptr<LightDevice> light = makeSecureLight();
    LogCapture capture;
    // Every request of the chain ends by its timeout: a short one (15 s on the light's clock) keeps the test short.
    m_rig.setDefault(QStringLiteral("httpRequestTimeout"), 1.0);

    light->setReachable(true);
    ASSERT_TRUE(m_rig.advanceUntil([&light] { return !light->initializing(); }))
        << "the initialisation chain did not end";

    EXPECT_GE(capture.count(QStringLiteral("server certificate was not signed by server CA")), 1);
    EXPECT_GE(capture.count(QStringLiteral("could not evaluate server certificate: ")), 1);
    EXPECT_TRUE(m_simulated->requests().isEmpty()) << requestLines(m_simulated->requests()).join(u',').toStdString();
    EXPECT_EQ(light->currentAccessoryInfo(), nullptr);
    EXPECT_EQ(m_rig.management().count(QStringLiteral("deviceInitialized")), 0);
}

TEST_F(SecureLightChannelTest, ChannelThatCannotBeMadeIsLoggedOnceAndTriedAgainAfterGrowingPauses)
{
    SecureLights::listen(*m_simulated);
    // An authority folder whose root certificate is not one: it cannot be loaded, and is not replaced either.
    const QString folder = QStringLiteral("pki_Unreadable_Test");
    QDir data(CertificateManager::defaultDataFolder());
    ASSERT_TRUE(data.mkpath(folder));
    QFile root(
        data.filePath(folder + QLatin1Char('/') + CACertificates::fileName(CACertificates::rootCertificateName)));
    ASSERT_TRUE(root.open(QIODevice::WriteOnly | QIODevice::Truncate));
    root.write("not a certificate");
    root.close();
    FolderLight light(m_rig.management(), SecureLights::service(*m_simulated, QStringLiteral("Vell Rix")), folder);
    LogCapture capture;

    // As the manager's tick asks every few milliseconds, for 20 s of the light's time.
    int calls = 0;
    const Clock::TimePoint until = m_rig.services().clock.now() + 20s;
    while (m_rig.services().clock.now() < until) {
        EXPECT_TRUE(light.startWebSocketConnection()) << "a light of the secure channel fell back to polling";
        ++calls;
        m_rig.settle(200ms);
    }
    const QString attempt = QStringLiteral("manager for directory name '%1'").arg(folder);
    EXPECT_EQ(capture.count(QStringLiteral("could not create WebSocket device connection: ")), 1);
    EXPECT_EQ(light.webSocketConnection(), nullptr);
    // Pauses of 1, 2, 4, 8 s...: five or so attempts, where every call would have made one.
    EXPECT_GE(capture.count(attempt), 3);
    EXPECT_LE(capture.count(attempt), 7);
    EXPECT_GT(calls, 4 * capture.count(attempt));

    // Once the folder loads (here: a new authority is made in its place), the channel is made at the next attempt.
    ASSERT_TRUE(QDir(data.filePath(folder)).removeRecursively());
    ASSERT_TRUE(m_rig.advanceUntil([&light] {
        light.startWebSocketConnection();
        return light.webSocketConnection() != nullptr;
    }));
    EXPECT_EQ(capture.count(QStringLiteral("could not create WebSocket device connection: ")), 1);
    EXPECT_TRUE(m_simulated->requests().isEmpty());
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
