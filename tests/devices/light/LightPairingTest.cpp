/*
 * Checks the Bluetooth pairing of a light at two levels: the requests it sends and the state it
 * derives from its records. The request tests drive a light against a simulated one, advance the
 * rig until the callback has run, then look at the recorded traffic or the delivered state. The
 * record tests talk to no simulated light: they hand a TestLight a decoded accessory info and read
 * back its flags, texts and image name. A light holds a working and an original accessory info,
 * and the last test shows that the pairing switch edits the working one alone.
 */
#include "tests/support/LightRecords.h"
#include "tests/support/lightrig/LightRigFixtures.h"

#include <QSignalSpy>

namespace {
namespace LUMIDOCK_UNITY_ID {

const QString pairingPath = QStringLiteral("/velbrin/ble/pairing");

// An accessory info whose Bluetooth record is paired (1) or not (0), with or without a remote.
std::unique_ptr<AccessoryInfo> accessoryInfo(int paired, int pairing, const char* remoteAccessoryId = nullptr)
{
    // The row accessoryInfo(0, 1) turns isPairingRemote() on, so in a record "pairing" carries the
    // state. The reply to a pairing request is read differently, from "pairingStatus".
    Json bluetooth{{"paired", paired}, {"pairing", pairing}, {"broadcastMode", 1}};
    if (remoteAccessoryId) {
        // The presence of this object is what separates "Connected" from merely "Paired" in the
        // table of remote states below.
        bluetooth["remoteControl"] = {
            {"id", "r1"}, {"firmwareBuildNumber", 3}, {"firmwareVersion", "1.0"}, {"accessoryId", remoteAccessoryId}};
    }
    return AccessoryInfo::decode(JsonCoding::dump({{"serialNumber", "SN1"}, {"bt-info", bluetooth}}), {}).take();
}

// Gives a light that has an accessory info but no Bluetooth part, a case apart from having no
// accessory info at all.
std::unique_ptr<AccessoryInfo> accessoryInfoWithoutBluetooth()
{
    return AccessoryInfo::decode(JsonCoding::dump({{"serialNumber", "SN1"}}), {}).take();
}

using LightPairingTest = LightTestFixture;

TEST_F(LightPairingTest, PairingRequestsPutTheExactBodiesAndCompleteWhateverTheOutcome)
{
    SimulatedLight& simulated = m_rig.simulate(QStringLiteral("Vantor Rix"), QStringLiteral("SN1"));
    auto light = m_rig.makeLight(simulated, QStringLiteral("Light A"), {.supportsRemoteControl = true});
    const struct {
        const char* request;
        // A member pointer lets both requests run through the same checks, since they differ only
        // in body and resulting state.
        void (LightDevice::*send)(std::function<void()>);
        QByteArray body;
        int pairingAfterwards;
    } cases[] = {
        {"set", &LightDevice::requestSetBLEPairing, QByteArrayLiteral(R"({"bt-info":{"pairing":1}})"), 1},
        {"disconnect", &LightDevice::requestDisconnectBLEPairing, QByteArrayLiteral(R"({"bt-info":{"pairing":0}})"), 0},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.request);
        // The accepted round comes first, so the state read after the loop also shows that the
        // refused round did not undo it.
        for (const bool refused : {false, true}) {
            // Drops the traffic of creating the light and of earlier rounds; the request counts
            // below would otherwise include it.
            simulated.clearRequests();
            if (refused) {
                // The fault has to be used up by this round's single PUT, because the next entry's
                // first round expects its request to be accepted.
                simulated.faults().add(RequestMatch::to("PUT", pairingPath), Fault::withStatus(400));
            }
            int completions = 0;
            (light.get()->*entry.send)([&completions] { ++completions; });
            ASSERT_TRUE(m_rig.advanceUntil([&completions] { return completions > 0; }));
            // Waiting on after the first completion gives a second one, or a follow-up request,
            // the time to show up in the counts below.
            m_rig.settleAfterReplies(*light, std::chrono::milliseconds(2000));
            EXPECT_EQ(completions, 1);
            const QList<RecordedRequest> puts = simulated.requestsTo("PUT", pairingPath);
            ASSERT_EQ(puts.size(), 1);
            EXPECT_EQ(puts.first().body, entry.body);
            // Counts requests to every path, so a retry or a read of the state after the PUT would
            // fail here.
            EXPECT_EQ(simulated.requests().size(), 1);
        }
        const Json info = simulated.state(LightDocument::AccessoryInfo);
        EXPECT_EQ(info.at("bt-info").at("pairing"), entry.pairingAfterwards) << "the accepted request took effect";
    }

    // A light that is gone: the completion still runs, once.
    simulated.close();
    int completions = 0;
    light->requestSetBLEPairing([&completions] { ++completions; });
    // With the simulated light closed no reply can arrive, so the completion has to come from the
    // failure itself.
    ASSERT_TRUE(m_rig.advanceUntil([&completions] { return completions > 0; }));
    m_rig.settleAfterReplies(*light, std::chrono::milliseconds(2000));
    EXPECT_EQ(completions, 1);
}

// Status 1 means pairing, while 2 and -1 both mean not pairing. A reply that has only "pairing",
// or no Bluetooth part, yields no state rather than a default one.
TEST_F(LightPairingTest, ThePairingStateComesFromPairingStatusOnly)
{
    SimulatedLight& simulated = m_rig.simulate(QStringLiteral("Vantor Rix"), QStringLiteral("SN1"));
    auto light = m_rig.makeLight(simulated, QStringLiteral("Light A"), {.supportsRemoteControl = true});
    using State = BluetoothInfo::PairingState;
    const struct {
        QByteArray reply;
        std::optional<State> state;
    } cases[] = {
        {QByteArrayLiteral(R"({"bt-info":{"pairingStatus":1}})"), State::Pairing},
        {QByteArrayLiteral(R"({"bt-info":{"pairingStatus":2}})"), State::NotPairing},
        {QByteArrayLiteral(R"({"bt-info":{"pairingStatus":-1}})"), State::NotPairing},
        {QByteArrayLiteral(R"({"bt-info":{"pairing":1}})"), std::nullopt},
        {QByteArrayLiteral(R"({"other":{}})"), std::nullopt},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.reply.toStdString());
        simulated.faults().add(RequestMatch::to("GET", pairingPath), Fault::withStatus(200, entry.reply));
        bool done = false;
        // Starts with a value that no case expects, so a callback that delivered nothing useful
        // could not pass by accident.
        std::optional<State> state = State::NotReported;
        light->requestGetBLEPairing([&](std::optional<State> received, const std::optional<TransportError>&) {
            state = received;
            done = true;
        });
        ASSERT_TRUE(m_rig.advanceUntil([&done] { return done; }));
        EXPECT_EQ(state, entry.state);
    }
}

// Pairing, paired and connected are worked out from the record and from whether the light supports
// a remote. Without that support the flags stay false and the texts absent even for a paired
// record, yet the tooltip still names the assigned accessory.
TEST_F(LightPairingTest, RemoteStateFollowsTheWorkingBluetoothRecord)
{
    const struct {
        const char* light;
        bool supportsRemote;
        // A factory instead of a record, because the light takes ownership and a unique_ptr could
        // not be moved out of the const table entry.
        std::function<std::unique_ptr<AccessoryInfo>()> info;
        bool pairing, paired, connected;
        // No value means that there is nothing to show, which is not the same as an empty text.
        // The image name holds the accessory id in lower case, "AB12Cd" becoming
        // remotecontrol_ab12cd, while the tooltip keeps its case.
        std::optional<QString> action, state, image, tooltip;
    } cases[] = {
        {"no accessory info", true, [] { return nullptr; }, false, false, false, QStringLiteral("Start Pairing…"),
         std::nullopt, std::nullopt, std::nullopt},
        {"no Bluetooth record", true, accessoryInfoWithoutBluetooth, false, false, false,
         QStringLiteral("Start Pairing…"), std::nullopt, std::nullopt, std::nullopt},
        {"not paired, pairing", true, [] { return accessoryInfo(0, 1); }, true, false, false,
         QStringLiteral("Start Pairing…"), std::nullopt, QStringLiteral("remotecontrol_disconnected"),
         QStringLiteral("Pellix (disconnected). Click to start pairing…")},
        {"paired without remote", true, [] { return accessoryInfo(1, 0); }, false, true, false,
         QStringLiteral("Unpair"), QStringLiteral("Paired"), QStringLiteral("remotecontrol_paired"),
         QStringLiteral("Pellix (paired)")},
        {"paired with remote", true, [] { return accessoryInfo(1, 0, "AB12Cd"); }, false, true, true,
         QStringLiteral("Unpair"), QStringLiteral("Connected"), QStringLiteral("remotecontrol_ab12cd"),
         QStringLiteral("Pellix (assigned to AB12Cd)")},
        {"without remote support", false, [] { return accessoryInfo(1, 1, "AB12Cd"); }, false, false, false,
         std::nullopt, std::nullopt, std::nullopt, QStringLiteral("Pellix (assigned to AB12Cd)")},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.light);
        TestLight light(m_rig.management(), std::nullopt, {.supportsRemoteControl = entry.supportsRemote});
        light.setCurrentAccessoryInfo(entry.info(), wholeRecordKey());
        EXPECT_EQ(light.isPairingRemote(), entry.pairing);
        EXPECT_EQ(light.isRemotePaired(), entry.paired);
        EXPECT_EQ(light.isRemoteConnected(), entry.connected);
        EXPECT_EQ(light.pairingActionLocalizedString(), entry.action);
        EXPECT_EQ(light.pairedStateLocalizedString(), entry.state);
        EXPECT_EQ(light.connectedRemoteControlImageName(), entry.image);
        EXPECT_EQ(light.remoteControlTooltip(), entry.tooltip);
    }
}

TEST_F(LightPairingTest, SwitchingPairingEditsOnlyTheWorkingRecordAndTellsObservers)
{
    TestLight light(m_rig.management(), std::nullopt, {.supportsRemoteControl = true});
    light.setCurrentAccessoryInfo(accessoryInfo(1, 0, "R1"), wholeRecordKey());
    // A second, equal record, so that an edit reaching the original would show as a difference at
    // the end.
    light.setOriginalAccessoryInfo(accessoryInfo(1, 0, "R1"), wholeRecordKey());
    // Points into the working record, so it is used only until another record is adopted below.
    BluetoothInfo* bluetooth = workingAccessoryInfo(light).bluetoothInfo();
    QSignalSpy pairing(&light, &LightDevice::isPairingRemoteChanged);
    QSignalSpy paired(&light, &LightDevice::isRemotePairedChanged);
    QSignalSpy action(&light, &LightDevice::pairingActionLocalizedStringChanged);
    QSignalSpy state(&light, &LightDevice::pairedStateLocalizedStringChanged);
    QSignalSpy image(&light, &LightDevice::connectedRemoteControlImageChanged);

    light.setIsPairingRemote(true);
    EXPECT_TRUE(light.isPairingRemote());
    EXPECT_EQ(bluetooth->paired(), BluetoothInfo::PairedState::Paired) << "starting keeps the paired state";
    EXPECT_EQ(pairing.count(), 1);
    EXPECT_EQ(paired.count(), 0);

    // Switching off resets both fields to NotReported, not to NotPaired, and so also ends an
    // existing pairing in the working record.
    light.setIsPairingRemote(false);
    EXPECT_EQ(bluetooth->pairing(), BluetoothInfo::PairingState::NotReported);
    EXPECT_EQ(bluetooth->paired(), BluetoothInfo::PairedState::NotReported);
    EXPECT_FALSE(light.isRemotePaired());
    EXPECT_EQ(light.pairingActionLocalizedString(), QStringLiteral("Start Pairing…"));
    EXPECT_EQ(light.pairedStateLocalizedString(), std::nullopt);
    EXPECT_EQ(light.connectedRemoteControlImageName(), QStringLiteral("remotecontrol_disconnected"));
    // Lower bounds, as one switch changes two fields and may notify more than once; what matters
    // is that observers of each derived value hear of it.
    EXPECT_GE(paired.count(), 1);
    EXPECT_GE(action.count(), 1);
    EXPECT_GE(state.count(), 1);
    EXPECT_GE(image.count(), 1);
    EXPECT_EQ(light.originalAccessoryInfo()->bluetoothInfo()->paired(), BluetoothInfo::PairedState::Paired);

    // A newly adopted record is followed as well.
    paired.clear();
    light.setCurrentAccessoryInfo(accessoryInfo(1, 0), wholeRecordKey());
    EXPECT_TRUE(light.isRemotePaired());
    EXPECT_GE(paired.count(), 1);
    paired.clear();
    // Edits the new record directly, not through the light, so the single signal proves that the
    // light listens to the record it now holds.
    workingAccessoryInfo(light).bluetoothInfo()->setPaired(BluetoothInfo::PairedState::NotPaired);
    EXPECT_EQ(paired.count(), 1);

    // Without a Bluetooth record the switch does nothing.
    light.setCurrentAccessoryInfo(accessoryInfoWithoutBluetooth(), wholeRecordKey());
    light.setIsPairingRemote(true);
    EXPECT_FALSE(light.isPairingRemote());
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
