// The document exchange and uploads of a light without the light: a small host stands in for it, over a real HTTP
// connection to a simulated light, with time on the manual clock.

#include "devices/http/HTTPDeviceConnection.h"
#include "devices/light/DocumentExchange.h"
#include "devices/light/DocumentExchangeHost.h"
#include "devices/light/DocumentUploads.h"
#include "devices/light/DocumentUploadsHost.h"
#include "devices/light/UploadBackoff.h"
#include "foundation/config/Preferences.h"
#include "foundation/lightvalues/LightScene.h"
#include "tests/devices/light/FakeSceneGenerator.h"
#include "tests/support/lightsim/SimulatedLight.h"
#include "tests/support/services/TestDeviceServices.h"
#include "tests/support/timing/ClockedWait.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;

// Plays the light for both parts: its copies live in the exchange's slots, its reports are recorded.
class DocumentPartsTestHost final : public DocumentExchangeHost, public DocumentUploadsHost {
public:
    DocumentPartsTestHost(TestDeviceServices& services, const SimulatedLight& simulated)
        : m_services(services), m_baseUrl(simulated.baseUrl().toString()),
          m_connection(services.services.preferences, services.clock)
    {
    }

    QObject& replyContext() override { return m_context; }
    Clock& clock() const override { return m_services.clock; }
    const Preferences& preferences() const override { return m_services.services.preferences; }
    bool isBusy() const override { return busy; }
    bool lightValuesHeld() const override { return false; }
    bool pushesChanges() override { return false; }
    bool hasBattery() const override { return false; }
    bool supportsSetAccessoryInfo() const override { return false; }
    bool useJavascriptScenes() const override { return playsScriptScenes; }
    bool fastSwitchesJavascriptScenes() const override { return false; }
    SceneGenerator* sceneGenerator() override { return playsScriptScenes ? &m_generator : nullptr; }
    QString description() const override { return QStringLiteral("parts host"); }

    std::shared_ptr<DeviceRequest> createRequest(RequestMethod method, RequestUrl path) const override
    {
        return std::make_shared<DeviceRequest>(method, QUrl(m_baseUrl + rawValue(path)));
    }
    std::shared_ptr<DeviceRequest> createRequest(RequestMethod method, RequestUrl path,
                                                 const QByteArray& body) const override
    {
        return std::make_shared<DeviceRequest>(method, QUrl(m_baseUrl + rawValue(path)), body);
    }
    RequestSendable* deviceConnection() override { return connected ? &m_connection : nullptr; }
    DecodingOptions decodingOptions() const override { return {}; }
    EncodingOptions encodingOptions() const override { return {}; }

    void setOriginalLightValues(std::unique_ptr<LightValues> values) override
    {
        exchange.lightValues().setConfirmed(std::move(values));
    }
    void setCurrentLightValues(std::unique_ptr<LightValues> values) override
    {
        exchange.lightValues().setWorking(std::move(values));
    }
    void setOriginalLightSettings(std::unique_ptr<LightSettings> settings) override
    {
        exchange.lightSettings().setConfirmed(std::move(settings));
    }
    void setCurrentLightSettings(std::unique_ptr<LightSettings> settings) override
    {
        exchange.lightSettings().setWorking(std::move(settings));
    }
    void setOriginalAccessoryInfo(std::unique_ptr<AccessoryInfo> accessoryInfo) override
    {
        exchange.accessoryInfo().setConfirmed(std::move(accessoryInfo));
    }
    void adoptCurrentAccessoryInfo(std::unique_ptr<AccessoryInfo> accessoryInfo) override
    {
        exchange.accessoryInfo().setWorking(std::move(accessoryInfo));
    }
    void setBatteryInfo(std::unique_ptr<BatteryInfo> batteryInfo) override
    {
        exchange.batteryInfo().setConfirmed(std::move(batteryInfo));
    }
    void adoptDisplayName() override {}
    void updateApiForbidden(bool forbidden) override
    {
        reports.append(QStringLiteral("apiForbidden %1").arg(forbidden));
    }
    void willChangeCurrentLightValues(const LightValues&) override {}
    void report(DeviceEvent event) override { reports.append(QStringLiteral("event %1").arg(int(event))); }
    void reportInitialized() override { reports.append(QStringLiteral("initialized")); }
    bool recordDelivery(ChangeDelivery::Event event) override { return delivery.handle(event); }
    bool shouldDownloadBluetoothPairing() override { return false; }
    void requestGetBLEPairing(PairingCompletion completionHandler) override
    {
        completionHandler(std::nullopt, std::nullopt);
    }

private:
    TestDeviceServices& m_services;
    QString m_baseUrl;
    HTTPDeviceConnection m_connection;
    QObject m_context;
    FakeSceneGenerator m_generator;

public:
    // The light does not answer pings (or is otherwise busy).
    bool busy = false;
    // A light of script scenes, rendered by the fake generator.
    bool playsScriptScenes = false;
    // Without a connection nothing can be sent.
    bool connected = true;
    ChangeDelivery delivery;
    // After what they use of the host.
    DocumentExchange exchange{*this};
    DocumentUploads uploads{*this, exchange};
    QStringList reports;
};

class DocumentPartsTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_simulated.listen(QHostAddress(QStringLiteral("127.0.0.1"))));
        m_simulated.setStallClock(m_services.clock);
    }

    bool untilIdle(const DocumentPartsTestHost& host)
    {
        return advanceUntil(m_services.clock, [&host] {
            return !host.exchange.lightValues().inFlight() && !host.exchange.accessoryInfo().inFlight();
        });
    }

    TestDeviceServices m_services;
    SimulatedLight m_simulated{*SimulatedProduct::named(QStringLiteral("Halvo")), QStringLiteral("PARTS-1")};
};

// The exchange fetches and adopts what the light reports; the first accessory info makes the light known once.
TEST_F(DocumentPartsTest, ExchangeAdoptsWhatTheLightReportsAndReportsItOnce)
{
    DocumentPartsTestHost host(m_services, m_simulated);
    host.exchange.requestGetAccessoryInfo({});
    host.exchange.requestGetLightValues({});
    ASSERT_TRUE(untilIdle(host));
    ASSERT_NE(host.exchange.accessoryInfo().working(), nullptr);
    EXPECT_EQ(host.exchange.accessoryInfo().working()->serialNumber(), QStringLiteral("PARTS-1"));
    ASSERT_NE(host.exchange.lightValues().working(), nullptr);
    EXPECT_EQ(host.reports.count(QStringLiteral("initialized")), 1);

    host.exchange.requestGetAccessoryInfo({});
    ASSERT_TRUE(untilIdle(host));
    EXPECT_EQ(host.reports.count(QStringLiteral("initialized")), 1);
}

// An edit the light refuses is sent again only after the pause, on the host's clock, and given up after the
// failures in a row: the working copy falls back to the confirmed one. An upload that fails because the light went
// away meanwhile (it answers no pings) counts for nothing: the edit waits for the light.
TEST_F(DocumentPartsTest, UploadsWaitOnTheHostsClockAndGiveAFailedEditUpUnlessTheLightWentAway)
{
    const struct {
        const char* label;
        Fault fault;
        // The light stops answering pings while each upload is out, and answers again before the next.
        bool awayMeanwhile;
    } cases[] = {{"refused", Fault::withStatus(500), false}, {"reset while away", Fault::drop(), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        m_simulated.clearRequests();
        m_simulated.faults().clear();
        DocumentPartsTestHost host(m_services, m_simulated);
        host.exchange.requestGetLightValues({});
        ASSERT_TRUE(untilIdle(host));
        const double confirmed = host.exchange.lightValues().confirmed()->brightness();
        m_simulated.faults().add(RequestMatch::to("PUT", QStringLiteral("/velbrin/lights")), c.fault,
                                 FaultScript::always);
        host.exchange.lightValues().working()->setBrightness(confirmed == 40.0 ? 60.0 : 40.0);

        int sent = 0;
        for (int tick = 0; tick < 400 && host.exchange.lightValues().differs(); ++tick) {
            host.uploads.sendDataToDevicesIfNeeded();
            host.busy = c.awayMeanwhile;
            ASSERT_TRUE(untilIdle(host));
            host.busy = false;
            sent = static_cast<int>(m_simulated.requestsTo("PUT", QStringLiteral("/velbrin/lights")).size());
            if (tick == 0) {
                host.uploads.sendDataToDevicesIfNeeded();
                EXPECT_EQ(m_simulated.requestsTo("PUT", QStringLiteral("/velbrin/lights")).size(), 1)
                    << "resent within the pause";
            }
            m_services.clock.advance(100ms);
        }
        if (c.awayMeanwhile) {
            EXPECT_GT(sent, UploadBackoff::maxFailures);
            EXPECT_TRUE(host.exchange.lightValues().differs()) << "the edit waits for the light";
        } else {
            EXPECT_EQ(sent, UploadBackoff::maxFailures);
            EXPECT_FALSE(host.exchange.lightValues().differs());
            EXPECT_EQ(host.exchange.lightValues().working()->brightness(), confirmed);
        }
    }
}

// A full script scene is announced as uploading before it is sent. When the light's connection does not take it, the
// end is announced as well: the row's "Activating Scene…" and the scene editor's disabled editors wait for it.
TEST_F(DocumentPartsTest, AScriptSceneNotSentEndsTheUploadItAnnounced)
{
    DocumentPartsTestHost host(m_services, m_simulated);
    host.exchange.requestGetAccessoryInfo({});
    host.exchange.requestGetLightValues({});
    ASSERT_TRUE(untilIdle(host));
    host.playsScriptScenes = true;
    host.connected = false;
    host.exchange.lightValues().working()->setScene(std::make_unique<LightScene>(
        QStringLiteral("scene-1"), QStringLiteral("Aurora"), sceneParametersForIdentifier(QStringLiteral("aurora"))));
    host.reports.clear();

    int completions = 0;
    host.uploads.requestSetLightValues([&completions] { ++completions; });
    ASSERT_TRUE(advanceUntil(m_services.clock, [&completions] { return completions > 0; }));
    const auto event = [](DeviceEvent reported) { return QStringLiteral("event %1").arg(int(reported)); };
    EXPECT_EQ(host.reports, (QStringList{event(DeviceEvent::willUploadScene), event(DeviceEvent::didUploadScene)}));
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(host.exchange.lightValues().inFlight());
    EXPECT_TRUE(host.exchange.lightValues().differs()) << "the scene is sent again once it can be";
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
