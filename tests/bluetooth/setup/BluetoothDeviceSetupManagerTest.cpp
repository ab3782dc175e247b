/*
 * Runs the setup manager against simulated lights on a simulated radio with a clock moved by hand,
 * from discovery through certificates and Wi-Fi scan to the join. The fixture owns all the parts,
 * and its helpers bring a light to the stage a test starts from: discover() stops at the
 * advertisement, scannedLight() after the scan. Work is delivered only by settle(), and timers run
 * only through advance(), so a test has to call one of them before it looks at results. Reports
 * are read as lines of text and are removed when taken, so a comparison covers what happened since
 * the last look.
 */
#include "bluetooth/setup/BluetoothDeviceSetupManager.h"

#include "bluetooth/setup/SetupStatus.h"
#include "securechannel/certificates/CertificateManager.h"
#include "tests/bluetooth/records/WiFiNetworks.h"
#include "tests/support/LogCapture.h"
#include "tests/support/QStringPrinting.h"
#include "tests/support/setuplight/SetupReportLog.h"
#include "tests/support/setuplight/SimulatedSetupRadio.h"
#include "tests/support/timing/ManualClock.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;
using Fault = SimulatedSetupLight::Fault;
using ShortId = SimulatedSetupLight::ShortId;
using SecurityType = BluetoothWiFiInfo::SecurityType;
using Behavior = BluetoothDeviceInfo::WifiConnectionBehavior;

const QString password = QStringLiteral("correct horse");

// Changing the last byte spoils only the CRC and leaves the fields readable. The record is taken
// by value, so the caller's copy stays as it was.
QByteArray withBadCrc(QByteArray record)
{
    record[record.size() - 1] = static_cast<char>(record.at(record.size() - 1) ^ 0x5A);
    return record;
}

// A light, a radio and the manager on a manual clock; every report is written down as one line of takeEvents().
class SetupManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        // The authority is made in the folder the manager was constructed with, so its root can
        // serve as the one the simulated light expects to be given.
        auto authority = CertificateManager::create(QStringLiteral("pki_Vantor_Vell_Rix"), m_folder.path());
        ASSERT_TRUE(authority);
        m_root = authority.value()->caCertificates().rootCertificate();
    }

    SimulatedSetupLight::Options options(Fault fault = Fault::none) const
    {
        SimulatedSetupLight::Options options;
        // An advertised name is outside text: every log line naming the light must take it as it stands.
        options.localName = QStringLiteral("Lamp%1");
        options.expectedRoot = m_root;
        // Five records leave two networks to offer. Broken fails its CRC, Cafe is open, and the
        // second Home is the same access point with a weaker signal. Tests therefore expect
        // "networks Home,Guest".
        options.networkRecords = {wifiRecord(wifiNetwork("Home", 1)), wifiRecord(wifiNetwork("Guest", 2)),
                                  withBadCrc(wifiRecord(wifiNetwork("Broken", 3))),
                                  wifiRecord(wifiNetwork("Cafe", 4, 0, SecurityType::open)),
                                  wifiRecord(wifiNetwork("Home", 1, 0, SecurityType::wpa2AesPsk, -80))};
        options.password = password;
        options.fault = fault;
        return options;
    }

    // Uses EXPECT because gtest's ASSERT macros work only in functions returning void. Taking the
    // events also clears the "powered on" line of a first start, so the caller begins with an
    // empty report log.
    QUuid discover(SimulatedSetupLight::Options options)
    {
        const QUuid light = m_radio.addLight(std::move(options)).identifier();
        m_manager.start();
        settle();
        EXPECT_TRUE(takeEvents().contains(QStringLiteral("discovered Vantor Vell Rix")));
        return light;
    }

    // A failed ASSERT here returns from settle() only; the calling test is marked as failed but
    // runs on.
    void settle() { ASSERT_TRUE(m_radio.settle()); }

    // Moves the clock in steps of a poll or less, delivering what each step set off.
    void advance(std::chrono::milliseconds span)
    {
        // The span is rounded up to whole steps: 900 ms is 9 steps, while 250 ms would move the
        // clock by 300 ms. Settling after each step lets the work set off by one poll finish
        // before the next is due.
        for (std::chrono::milliseconds passed{0}; passed < span; passed += 100ms) {
            m_clock.advance(100ms);
            settle();
        }
    }

    // From discovery to the network list, with a light that holds none of its items.
    QUuid scannedLight(SimulatedSetupLight::Options lightOptions)
    {
        const QUuid light = discover(std::move(lightOptions));
        EXPECT_TRUE(m_manager.connectAndStartWifiScanForPeripheral(light));
        settle();
        // Settling carries the certificate exchange, but the scan waits on timed state reads. A
        // working light is done at the third read, 1 s in, so 2 s leave room. The reports since
        // discovery are not taken here and are left for the caller.
        advance(2s);
        return light;
    }

    // Has the SSID and MAC of the first record in options(), which is what makes two networks
    // equal.
    BluetoothWiFiInfo home() const { return wifiNetwork("Home", 1); }

    QStringList takeEvents() { return m_reports.takeEvents(); }
    // The last report, the one that ended a flow; empty when there was none.
    QString lastEvent()
    {
        // Takes the whole list, so the earlier reports are gone after this call as well.
        const QStringList events = takeEvents();
        return events.isEmpty() ? QString() : events.last();
    }

    // Gathers values by characteristic alone, for all lights on the radio and since the start of
    // the test.
    std::vector<QByteArray> writesTo(ShortId characteristic) const
    {
        std::vector<QByteArray> values;
        for (const SimulatedSetupRadio::Write& write : m_radio.writes()) {
            if (write.characteristic == characteristic) {
                values.push_back(write.value);
            }
        }
        return values;
    }

    QTemporaryDir m_folder;
    std::optional<X509Certificate> m_root;
    ManualClock m_clock;
    SimulatedSetupRadio m_radio;
    SetupReportLog m_reports;
    // Declared last because it is handed the radio, clock, folder path and report log. Members are
    // destroyed in reverse order, so the manager goes while all of these still exist.
    BluetoothDeviceSetupManager m_manager{
        {BluetoothDeviceInfo::Model::vantorVellRix}, m_radio, m_clock, m_folder.path(), m_reports};
};

TEST_F(SetupManagerTest, AnUnusableRadioIsReportedAndAPoweredOneScans)
{
    using State = BluetoothRadio::State;
    using Authorization = BluetoothRadio::Authorization;
    // For an unauthorized radio the report names the authorization and not the state. Being
    // unauthorized while allowedAlways, like an unknown state, gives no report at all. The
    // powered-on row comes last so that it follows an unusable state and has to be reported anew.
    const std::vector<std::tuple<State, Authorization, QStringList>> cases{
        {State::resetting, Authorization::allowedAlways, {QStringLiteral("access resetting")}},
        {State::unsupported, Authorization::allowedAlways, {QStringLiteral("access unsupported")}},
        {State::poweredOff, Authorization::allowedAlways, {QStringLiteral("access poweredOff")}},
        {State::unauthorized, Authorization::notDetermined, {QStringLiteral("access notDetermined")}},
        {State::unauthorized, Authorization::restricted, {QStringLiteral("access restricted")}},
        {State::unauthorized, Authorization::denied, {QStringLiteral("access denied")}},
        {State::unauthorized, Authorization::allowedAlways, {}},
        {State::unknown, Authorization::allowedAlways, {}},
        {State::poweredOn, Authorization::allowedAlways, {QStringLiteral("powered on")}},
    };
    m_manager.start();
    settle();
    EXPECT_EQ(takeEvents(), QStringList{QStringLiteral("powered on")});
    for (const auto& [state, authorization, expected] : cases) {
        m_radio.setState(state, authorization);
        settle();
        EXPECT_EQ(takeEvents(), expected) << static_cast<int>(state) << static_cast<int>(authorization);
        // Scanning has to stop with every state other than poweredOn, including the two that are
        // not reported.
        EXPECT_EQ(m_radio.isScanning(), state == State::poweredOn);
    }
    // A second start neither restarts the radio nor reports again.
    m_manager.start();
    settle();
    EXPECT_EQ(m_radio.startCount(), 1);
    EXPECT_TRUE(takeEvents().isEmpty());
}

TEST_F(SetupManagerTest, OnlyAdvertisementsOfLightsAreOffered)
{
    LogCapture log;
    const auto advertisement = [](QByteArray manufacturerData, bool setupServiceFirst = true,
                                  std::optional<bool> connectable = true) {
        SetupAdvertisement result = SimulatedSetupLight::defaultAdvertisement();
        result.manufacturerData = QByteArray::fromHex(manufacturerData);
        if (!setupServiceFirst) {
            // A random service in front moves the setup service to second place, which is enough
            // to make the advertisement unacceptable.
            result.serviceUuids.insert(result.serviceUuids.begin(), QUuid::createUuid());
        }
        result.connectable = connectable;
        return result;
    };
    const std::vector<std::pair<SetupAdvertisement, bool>> cases{
        {advertisement("d3d201"), true},
        {advertisement("820a7f"), true},
        {advertisement("d3d2000000"), true},
        {advertisement("d2d300"), false},
        {advertisement("d3d20000"), false},
        {advertisement("d3d201", false), false},
        {advertisement("d3d201", true, false), false},
        {advertisement("d3d201", true, std::nullopt), false},
    };
    for (const auto& [lightAdvertisement, offered] : cases) {
        SimulatedSetupLight::Options lightOptions;
        lightOptions.advertisement = lightAdvertisement;
        // All lights are added before the start, so a single settle() delivers the eight
        // advertisements together.
        m_radio.addLight(lightOptions);
    }
    m_manager.start();
    settle();
    // Of the eight advertisements three are offered, one of them with the legacy line. Four
    // refusals are logged below: one for length, one for the maker and two for a connectable flag
    // that is false or absent. The one with the setup service in second place leaves no line.
    EXPECT_EQ(takeEvents().count(QStringLiteral("discovered Vantor Vell Rix")), 3);
    EXPECT_EQ(log.count(QStringLiteral("legacy manufacturer data received")), 1);
    EXPECT_EQ(log.count(QStringLiteral("wrong manufacturer data length (need 3, got 4)")), 1);
    EXPECT_EQ(log.count(QStringLiteral("device has mismatched manufacturer")), 1);
    EXPECT_EQ(log.count(QStringLiteral("not connectable")), 2);
}

TEST_F(SetupManagerTest, ALightIsSetUpFromDiscoveryToItsAddress)
{
    LogCapture log;
    const QUuid light = discover(options());
    // Advertising again offers nothing new.
    m_radio.advertise(light);
    settle();
    EXPECT_TRUE(takeEvents().isEmpty());

    ASSERT_TRUE(m_manager.connectAndStartWifiScanForPeripheral(light));
    settle();
    const SimulatedSetupLight& simulated = m_radio.light(light);
    // The light holds nothing yet, so all three frames are sent, in this order. CACR is the one
    // left out when the light already has its root certificate.
    EXPECT_EQ(simulated.certificates().framesReceived(),
              (QStringList{QStringLiteral("CACR"), QStringLiteral("SRVC"), QStringLiteral("TLSK")}));
    EXPECT_TRUE(simulated.certificates().isComplete());
    // The first state query shows that items are lacking, CMD_INIT opens the upload, and the
    // second query confirms that the light has installed what it received.
    EXPECT_EQ(simulated.commands(), (QStringList{QStringLiteral("CMD_INST_STATE"), QStringLiteral("CMD_INIT"),
                                                 QStringLiteral("CMD_INST_STATE")}));
    EXPECT_EQ(takeEvents(), QStringList{QStringLiteral("certificates installed")});
    // The light's key went with the authority's copy once the light held it.
    EXPECT_EQ(m_manager.setupStatus(light).certificateManager, nullptr);

    // The read after the start and the one 500 ms later find the light still scanning; the third, 1 s in, finds it
    // done and the networks arrive.
    advance(900ms);
    EXPECT_TRUE(takeEvents().isEmpty());
    advance(100ms);
    EXPECT_EQ(takeEvents(), QStringList{QStringLiteral("networks Home,Guest")});
    EXPECT_EQ(simulated.stateReads(), 3);
    // The subscription to scan results must not stay on once the list is complete.
    EXPECT_FALSE(simulated.isNotifying(ShortId::wifiScanResults));

    // Asking again sends nothing: the networks are known.
    const std::size_t writesBefore = m_radio.writes().size();
    EXPECT_TRUE(m_manager.connectAndStartWifiScanForPeripheral(light));
    settle();
    EXPECT_EQ(m_radio.writes().size(), writesBefore);

    // A true result means only that the request was taken up. How the join ends is told by the
    // reports.
    ASSERT_TRUE(m_manager.setWiFiCredentials(light, home(), password, Behavior::prefer5GHz));
    settle();
    EXPECT_EQ(simulated.behavior(), quint8{2});
    EXPECT_EQ(simulated.credential(), std::make_pair(QStringLiteral("Home"), password));
    // The credential object stays in the status after the write, but its password is gone before
    // the join has been reported.
    EXPECT_TRUE(m_manager.setupStatus(light).wifiCredential->isWiped());
    advance(1s);
    EXPECT_EQ(takeEvents(), (QStringList{QStringLiteral("joined"), QStringLiteral("address 192.168.1.23")}));
    // Joined lights get no failure report later.
    advance(61s);
    EXPECT_TRUE(takeEvents().isEmpty());

    // The light is already connected, so identifying it needs no new connection, and it still
    // works after the join.
    EXPECT_TRUE(m_manager.connectAndIdentifyPeripheral(light));
    settle();
    EXPECT_EQ(simulated.identifyCount(), 1);
    EXPECT_TRUE(simulated.errors().isEmpty()) << simulated.errors().join(QLatin1Char('\n')).toStdString();
    // Neither the Wi-Fi password nor key text may turn up in the log of the complete flow.
    EXPECT_EQ(log.count(password), 0);
    EXPECT_EQ(log.count(QStringLiteral("PRIVATE KEY")), 0);
}

TEST_F(SetupManagerTest, IdentifyingConnectsFirstWhenNeeded)
{
    const QUuid light = discover(options());
    // Identifying needs the connection and nothing more, so the light must not receive any
    // certificate command. An identifier that was not discovered is refused at once.
    ASSERT_TRUE(m_manager.connectAndIdentifyPeripheral(light));
    settle();
    EXPECT_EQ(m_radio.light(light).identifyCount(), 1);
    EXPECT_TRUE(m_radio.light(light).commands().isEmpty());
    EXPECT_FALSE(m_manager.connectAndIdentifyPeripheral(QUuid::createUuid()));
}

TEST_F(SetupManagerTest, ALightHoldingItsItemsOnlyReportsThem)
{
    SimulatedSetupLight::Options lightOptions = options();
    // With all three items held, the first state query already ends the certificate stage, and the
    // scan follows without an upload.
    lightOptions.hasRootCertificate = lightOptions.hasDeviceChain = lightOptions.hasDeviceKey = true;
    scannedLight(lightOptions);
    EXPECT_TRUE(writesTo(ShortId::certificateData).empty());
    EXPECT_EQ(takeEvents(),
              (QStringList{QStringLiteral("certificates installed"), QStringLiteral("networks Home,Guest")}));
}

TEST_F(SetupManagerTest, OnlyTheMissingItemIsUploaded)
{
    SimulatedSetupLight::Options lightOptions = options();
    lightOptions.hasRootCertificate = true;
    const QUuid light = scannedLight(lightOptions);
    // The upload starts at the first item the light lacks, and the root certificate it already
    // holds is not sent again.
    EXPECT_EQ(m_radio.light(light).certificates().framesReceived(),
              (QStringList{QStringLiteral("SRVC"), QStringLiteral("TLSK")}));
    EXPECT_TRUE(takeEvents().contains(QStringLiteral("certificates installed")));
}

TEST_F(SetupManagerTest, ACertificateExchangeThatCannotSucceedIsReported)
{
    struct Case {
        Fault fault;
        std::optional<ShortId> missing;
        QStringList commands;
        qsizetype uploads;
        const char* logged;
    };
    const QString ask = QStringLiteral("CMD_INST_STATE");
    const QString init = QStringLiteral("CMD_INIT");
    // The command lists show how far the exchange got. An upload follows an acknowledged CMD_INIT,
    // so a refusal at or before that point leaves 0 uploads. With neverInstall the query, the
    // CMD_INIT and the upload happen three times, and a fourth query and CMD_INIT end the run. A
    // missing command characteristic fails before anything is sent.
    const std::vector<Case> cases{
        {Fault::nakInstallationState, std::nullopt, {ask}, 0, "could not update certificate installation status: busy"},
        {Fault::nakInit, std::nullopt, {ask, init}, 0, "could not update certificate installation status: no reason"},
        // Three answers lacking items without an upload between them are retried; the fourth ends the run.
        {Fault::answerInitWithState,
         std::nullopt,
         {ask, init, init, init},
         0,
         "failed to install certificates after 4 retries"},
        // A light that takes every upload but never installs gets three.
        {Fault::neverInstall,
         std::nullopt,
         {ask, init, ask, init, ask, init, ask, init},
         3,
         "took 3 certificate uploads without installing them"},
        // An answer cut inside a character is no acknowledgement.
        {Fault::truncatedInitAnswer, std::nullopt, {ask, init}, 0, "got a certificate answer that is not UTF-8"},
        {Fault::none,
         ShortId::certificateData,
         {ask, init},
         0,
         "could not write certificates, characteristic unavailable"},
        {Fault::none,
         ShortId::certificateCommand,
         {},
         0,
         "could not write certificate CMD_INST_STATE command, characteristic unavailable"},
    };
    for (const Case& test : cases) {
        LogCapture log;
        // Options are made anew for each case, so a characteristic erased for one case is present
        // again in the next.
        SimulatedSetupLight::Options lightOptions = options(test.fault);
        if (test.missing) {
            std::erase(lightOptions.characteristics, *test.missing);
        }
        const QUuid light = scannedLight(lightOptions);
        const SimulatedSetupLight& simulated = m_radio.light(light);
        const QString label = QString::fromLatin1(test.logged);
        EXPECT_EQ(simulated.commands(), test.commands) << label.toStdString();
        // A full upload is three frames, so 3 uploads leave 9.
        EXPECT_EQ(simulated.certificates().framesReceived().size(), test.uploads * 3) << label.toStdString();
        EXPECT_EQ(lastEvent(), QStringLiteral("certificates failed")) << label.toStdString();
        // Equal counts mean that every line naming a peripheral has the advertised name in it
        // unchanged, with its %1 not filled in.
        EXPECT_EQ(log.count(QStringLiteral("peripheral: Lamp%1 (")), log.count(QStringLiteral("peripheral: ")));
        EXPECT_EQ(log.count(label), 1) << label.toStdString();
        // A failed certificate exchange must not go on to the scan, so the light has not moved
        // past its connected state.
        EXPECT_EQ(simulated.state(), BluetoothDeviceInfo::State::connected);
        // Stopping forgets this light and its timers, so the next case starts the manager afresh
        // on the same fixture.
        m_manager.stop();
    }
}

TEST_F(SetupManagerTest, AScanThatCannotReportIsAFailure)
{
    const std::vector<std::pair<Fault, std::optional<ShortId>>> cases{
        {Fault::failingScan, std::nullopt},
        {Fault::none, ShortId::wifiScanResults},
        {Fault::none, ShortId::state},
    };
    for (const auto& [fault, missing] : cases) {
        SimulatedSetupLight::Options lightOptions = options(fault);
        // With its items in place the light gets past the certificate stage, and what fails
        // afterwards can only be the scan.
        lightOptions.hasRootCertificate = lightOptions.hasDeviceChain = lightOptions.hasDeviceKey = true;
        if (missing) {
            std::erase(lightOptions.characteristics, *missing);
        }
        scannedLight(lightOptions);
        // Without scan results or a readable state the manager has nothing to wait for, yet the
        // user must still get an answer, and it has to arrive within the 2 s that scannedLight()
        // advances.
        EXPECT_EQ(takeEvents(), (QStringList{QStringLiteral("certificates installed"), QStringLiteral("no networks")}))
            << static_cast<int>(fault);
        m_manager.stop();
    }
}

TEST_F(SetupManagerTest, ARefusedWriteEndsTheFlowThatWaitsForItsAnswer)
{
    struct Case {
        ShortId refused;
        bool joining;
        QString report;
    };
    // The first two refusals already take effect while scannedLight() runs, so their report is the
    // last one waiting. The other two need a finished scan and a join on top.
    const std::vector<Case> cases{
        {ShortId::certificateCommand, false, QStringLiteral("certificates failed")},
        {ShortId::state, false, QStringLiteral("no networks")},
        {ShortId::wifiConnectionBehavior, true, QStringLiteral("join failed")},
        {ShortId::wifiCredential, true, QStringLiteral("join failed")},
    };
    for (const Case& test : cases) {
        SimulatedSetupLight::Options lightOptions = options();
        lightOptions.refusedWrites = {test.refused};
        const QUuid light = scannedLight(lightOptions);
        if (test.joining) {
            // Clears the reports of the certificates and the scan, so that the comparison below
            // sees the join's report alone.
            takeEvents();
            EXPECT_TRUE(m_manager.setWiFiCredentials(light, home(), password, Behavior::bestRSSI));
            settle();
            EXPECT_EQ(takeEvents(), QStringList{test.report}) << static_cast<int>(test.refused);
        } else {
            EXPECT_EQ(lastEvent(), test.report) << static_cast<int>(test.refused);
        }
        m_manager.stop();
    }
}

TEST_F(SetupManagerTest, AScanWithOnlyOpenNetworksIsReportedAsAFailure)
{
    SimulatedSetupLight::Options lightOptions = options();
    lightOptions.networkRecords = {wifiRecord(wifiNetwork("Cafe", 1, 0, SecurityType::open)),
                                   wifiRecord(wifiNetwork("Library", 2, 1, SecurityType::open))};
    const QUuid light = scannedLight(lightOptions);
    EXPECT_EQ(lastEvent(), QStringLiteral("no networks"));

    // Asked again, the light holding its items scans again at once.
    m_radio.light(light).options().networkRecords.push_back(wifiRecord(wifiNetwork("Home", 3)));
    ASSERT_TRUE(m_manager.connectAndStartWifiScanForPeripheral(light));
    settle();
    advance(2s);
    EXPECT_EQ(takeEvents(), (QStringList{QStringLiteral("certificates installed"), QStringLiteral("networks Home")}));
    // The certificates are reported a second time, but the frame count is still that of the first
    // upload: the light was asked and held its items.
    EXPECT_EQ(m_radio.light(light).certificates().framesReceived().size(), 3);
}

TEST_F(SetupManagerTest, JoiningEndsWithTheLightsStateOrTheFailureTimer)
{
    struct Case {
        Fault fault;
        // Where the light has this characteristic, the manager leaves the time limit to it and
        // starts no 60 s timer of its own.
        bool hasFailureTimerMarker;
        QString password;
        // What happens within 59.9 s of the credential write, then what the next 0.2 s add.
        QStringList early;
        QStringList atTheLimit;
    };
    // The last two cases differ only in the marker. Without it the manager reports the failure at
    // 60 s, with it nothing is reported in the time watched. In the second case the password does
    // not match the light's own, and the light tells of the failure itself.
    const std::vector<Case> cases{
        {Fault::none, false, password, {QStringLiteral("joined"), QStringLiteral("address 192.168.1.23")}, {}},
        {Fault::none, true, QStringLiteral("wrong"), {QStringLiteral("join failed")}, {}},
        {Fault::wrongPassword, false, password, {QStringLiteral("join failed")}, {}},
        {Fault::silentJoin, false, password, {}, {QStringLiteral("join failed")}},
        // A light with the marker keeps its own time.
        {Fault::silentJoin, true, password, {}, {}},
    };
    for (const Case& test : cases) {
        SimulatedSetupLight::Options lightOptions = options(test.fault);
        if (!test.hasFailureTimerMarker) {
            std::erase(lightOptions.characteristics, ShortId::failureTimerMarker);
        }
        const QUuid light = scannedLight(lightOptions);
        takeEvents();
        ASSERT_TRUE(m_manager.setWiFiCredentials(light, home(), test.password, Behavior::bestRSSI));
        settle();
        // 59.9 s and the 0.2 s below lie on either side of the 60 s limit, so a timer that is too
        // short shows up in the first list and one that is too long in the second.
        advance(59900ms);
        EXPECT_EQ(takeEvents(), test.early) << static_cast<int>(test.fault) << test.hasFailureTimerMarker;
        advance(200ms);
        EXPECT_EQ(takeEvents(), test.atTheLimit) << static_cast<int>(test.fault) << test.hasFailureTimerMarker;
        m_manager.stop();
    }
}

TEST_F(SetupManagerTest, ASilentLightIsPolledEveryHalfSecond)
{
    const QUuid light = scannedLight(options(Fault::silentJoin));
    ASSERT_TRUE(m_manager.setWiFiCredentials(light, home(), password, Behavior::bestRSSI));
    settle();
    // The scan has already read the state several times, so only the difference from here on
    // counts. Over 5 s a read every 500 ms makes 10.
    const int readsAfterWrite = m_radio.light(light).stateReads();
    advance(5s);
    EXPECT_EQ(m_radio.light(light).stateReads() - readsAfterWrite, 10);
}

TEST_F(SetupManagerTest, ACredentialTooLongForTheLightIsReportedAndNotSent)
{
    const QUuid light = scannedLight(options());
    takeEvents();
    // An SSID of 32 bytes and a password of 64 give 1 + 6 + 32 + 64 + 2 = 105 bytes, one more than
    // fits.
    const BluetoothWiFiInfo longName = wifiNetwork("0123456789abcdef0123456789abcdef");
    // The call still returns true: the excess length is found when the payload is built and comes
    // back as a failed join. The light stays usable, and the second attempt needs no reconnect.
    ASSERT_TRUE(m_manager.setWiFiCredentials(light, longName, QString(64, QLatin1Char('p')), Behavior::bestRSSI));
    settle();
    EXPECT_EQ(takeEvents(), QStringList{QStringLiteral("join failed")});
    EXPECT_TRUE(writesTo(ShortId::wifiCredential).empty());
    // One byte shorter fits exactly: 104 bytes, the first of them 104.
    ASSERT_TRUE(m_manager.setWiFiCredentials(light, longName, QString(63, QLatin1Char('p')), Behavior::bestRSSI));
    settle();
    // Checked with ASSERT because the first element is read right after, and an empty vector has
    // none.
    ASSERT_EQ(writesTo(ShortId::wifiCredential).size(), 1U);
    EXPECT_EQ(writesTo(ShortId::wifiCredential).front().size(), 104);
    EXPECT_EQ(static_cast<quint8>(writesTo(ShortId::wifiCredential).front().at(0)), 104);
}

TEST_F(SetupManagerTest, TheJoinsFailureTimerOutlivesADisconnectAndEndsWithAStop)
{
    SimulatedSetupLight::Options lightOptions = options(Fault::silentJoin);
    // Without the marker the time limit is the manager's own, and the silent light leaves the
    // timer as the only way for the join to end.
    std::erase(lightOptions.characteristics, ShortId::failureTimerMarker);
    const QUuid light = scannedLight(lightOptions);
    // Taking the reports at the end means that a later check sees only what came after the
    // credential was written.
    const auto join = [this, light] {
        ASSERT_TRUE(m_manager.setWiFiCredentials(light, home(), password, Behavior::bestRSSI));
        settle();
        takeEvents();
    };
    // A dropped light has to advertise again before it can be connected. The fresh scan moves the
    // clock by 2 s, which counts towards a timer still running from an earlier join.
    const auto reconnect = [this, light] {
        m_radio.advertise(light);
        settle();
        ASSERT_TRUE(m_manager.connectAndStartWifiScanForPeripheral(light));
        settle();
        advance(2s);
        takeEvents();
    };
    join();

    // The light drops its link after taking the credential: its state reads end, the join still ends in a report
    // 60 s after the write.
    advance(30s);
    m_radio.disconnectLight(light);
    settle();
    EXPECT_EQ(takeEvents(), QStringList{QStringLiteral("removed")});
    // The link is gone, so a new credential is refused at once, while the join already under way
    // keeps its timer.
    EXPECT_FALSE(m_manager.setWiFiCredentials(light, home(), password, Behavior::bestRSSI));
    const int reads = m_radio.light(light).stateReads();
    // Together with the 30 s before the drop this makes 59.9 s since the write; the next 0.2 s
    // pass the limit.
    advance(29900ms);
    EXPECT_TRUE(takeEvents().isEmpty());
    EXPECT_EQ(m_radio.light(light).stateReads(), reads);
    advance(200ms);
    EXPECT_EQ(takeEvents(), QStringList{QStringLiteral("join failed")});

    // Found again and handed the network anew after a drop, the light gets one report, 60 s after the last write.
    reconnect();
    join();
    advance(10s);
    m_radio.disconnectLight(light);
    settle();
    reconnect();
    join();
    // The first of the two joins was written 12 s before the second: 10 s of waiting and 2 s of
    // reconnecting. Its timer would run out 48 s into this span, so the silence shows that the new
    // join replaced it. The 2 s below then complete 60 s for the second write.
    advance(58s);
    EXPECT_TRUE(takeEvents().isEmpty());
    advance(2s);
    EXPECT_EQ(takeEvents(), QStringList{QStringLiteral("join failed")});

    // Stopping the manager forgets the light and its join.
    join();
    m_manager.stop();
    // One second past the limit, so a timer that survived the stop would have reported by now.
    advance(61s);
    EXPECT_TRUE(takeEvents().isEmpty());
    EXPECT_FALSE(m_manager.connectAndStartWifiScanForPeripheral(light));
}

TEST_F(SetupManagerTest, ALightWithoutTheSetupServiceIsDisconnected)
{
    SimulatedSetupLight::Options lightOptions = options();
    lightOptions.hasSetupService = false;
    // The connection itself succeeds here, and it is the service lookup that finds nothing to work
    // with. The light is then given up and reported as removed.
    const QUuid light = scannedLight(lightOptions);
    EXPECT_FALSE(m_radio.isConnected(light));
    EXPECT_EQ(lastEvent(), QStringLiteral("removed"));

    lightOptions.refusesConnection = true;
    // The request is accepted and the refusal arrives later as a report. By the time it has
    // arrived the light is forgotten, so asking for it again returns false.
    const QUuid refusing = scannedLight(lightOptions);
    EXPECT_EQ(lastEvent(), QStringLiteral("removed"));
    EXPECT_FALSE(m_manager.connectAndStartWifiScanForPeripheral(refusing));
}

TEST_F(SetupManagerTest, BadStateValuesAreLoggedAndIgnored)
{
    LogCapture log;
    const QUuid light = scannedLight(options());
    takeEvents();
    const QUuid state = BluetoothDeviceInfo::uuid(ShortId::state);
    // The values are emitted straight from the radio, past the simulated light, because the light
    // would not send them itself. They are a state of two bytes, the undefined value 42, a known
    // state that has no place in this flow, a characteristic the manager does not handle, and an
    // address of three bytes where IPv4 needs four.
    emit m_radio.valueUpdated(light, state, QByteArray::fromHex("0505"));
    emit m_radio.valueUpdated(light, state, QByteArray::fromHex("2a"));
    emit m_radio.valueUpdated(light, state, QByteArray::fromHex("09"));
    emit m_radio.valueUpdated(light, BluetoothDeviceInfo::uuid(0xFBA1), QByteArray("x"));
    emit m_radio.valueUpdated(light, BluetoothDeviceInfo::uuid(ShortId::ipAddress), QByteArray::fromHex("c0a801"));
    settle();
    // None of the five may reach the user as a report. The short address in particular must not be
    // shown as an incomplete one.
    EXPECT_TRUE(takeEvents().isEmpty());
    EXPECT_EQ(log.count(QStringLiteral("wrong state data length (need 1, got 2)")), 1);
    EXPECT_EQ(log.count(QStringLiteral("could not get state for raw value 42")), 1);
    EXPECT_EQ(log.count(QStringLiteral("did read unhandled state: awsConnected")), 1);
    EXPECT_EQ(log.count(QStringLiteral("did update value for unhandled characteristic: 0D27FBA1")), 1);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
