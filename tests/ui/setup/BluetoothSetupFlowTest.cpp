// The set-up flow without its window: the steps, failures and bounds it goes through on the simulated radio, as the
// window's buttons and choices drive it.

#include "ui/setup/BluetoothSetupFlow.h"

#include "tests/support/QStringPrinting.h"
#include "tests/support/setuplight/SetupServicesRig.h"
#include "tests/ui/setup/CancelPoints.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;
using Fault = SimulatedSetupLight::Fault;
using ShortId = SimulatedSetupLight::ShortId;

// One flow on a rig of its own, with what it said: the steps it entered and how often it ended.
class FlowRun final {
public:
    // The recorders are connected once the flow is built, so a signal sent during its construction
    // is not counted. The context object is the flow itself, which ends both connections with it.
    explicit FlowRun(SetupServicesRig::Options options = {}) : m_flow(m_rig.services(std::move(options)))
    {
        QObject::connect(&m_flow, &BluetoothSetupFlow::stateEntered, &m_flow,
                         [this](SetupState state) { entered.push_back(state); });
        QObject::connect(&m_flow, &BluetoothSetupFlow::ended, &m_flow, [this] { ++endings; });
    }

    SetupServicesRig& rig() { return m_rig; }
    BluetoothSetupFlow& flow() { return m_flow; }

    // The steps a person takes: the Bluetooth way, the light and OK, its preparation, the network and password and
    // Connect.
    void search()
    {
        // Makes no check of the step it lands on, because the same call serves a powered-off
        // radio, where the flow goes to its Bluetooth error instead of the list.
        m_flow.setupBluetoothDeviceAction();
        m_rig.settle();
    }
    // Only settles and leaves the waiting to prepare(), so a test can look at the connecting step
    // or disturb it. A light whose set-up was kept is already at its networks when this returns.
    void connectLight(const QUuid& light)
    {
        m_flow.selectDevice(light);
        m_flow.okButtonAction();
        m_rig.settle();
    }
    // Moves the rig's clock by a fixed time and checks nothing, so the caller has to assert the
    // step reached.
    void prepare() { m_rig.advance(2s); }
    QUuid addLight(SimulatedSetupLight::Options options) { return m_rig.addLight(std::move(options)); }
    // Networks are picked by name from those offered. A name that is not offered leaves the
    // earlier choice as it was, and of two networks with the same name the last one wins. Without
    // a second argument the rig's password is used, whichever network is named.
    void join(const QString& ssid, const QString& password = SetupServicesRig::password)
    {
        for (const BluetoothWiFiInfo& network : m_flow.wifiChoice().offeredNetworks()) {
            if (network.ssid() == ssid) {
                m_flow.selectNetwork(network.identifier());
            }
        }
        m_flow.setPassword(password);
        m_flow.okButtonAction();
        m_rig.settle();
    }
    // A light of the rig's kind found, chosen and prepared: the flow holds its networks.
    QUuid preparedLight(SimulatedSetupLight::Options options)
    {
        const QUuid light = m_rig.addLight(std::move(options));
        search();
        connectLight(light);
        prepare();
        return light;
    }

    // In order of entry and with repeats, so a test can compare the whole path and not just the
    // last step.
    std::vector<SetupState> entered;
    int endings = 0;

private:
    // Must stay declared before the flow, which is built from its services: members are built in
    // this order and destroyed in reverse, so the rig outlives the flow.
    SetupServicesRig m_rig;
    BluetoothSetupFlow m_flow;
};

// Keeps the order of the list, so comparing the result also checks the order in which networks are
// offered.
std::vector<QString> ssids(const std::vector<BluetoothWiFiInfo>& networks)
{
    std::vector<QString> names;
    for (const BluetoothWiFiInfo& network : networks) {
        names.push_back(network.ssid());
    }
    return names;
}

TEST(BluetoothSetupFlowTest, ALightIsFoundPreparedAndJoinsTheChosenNetwork)
{
    FlowRun run;
    BluetoothSetupFlow& flow = run.flow();
    const QUuid light = run.rig().addLight(run.rig().lightOptions());

    run.search();
    ASSERT_EQ(flow.state(), SetupState::accessories);
    ASSERT_EQ(flow.rows().rows().size(), 1U);
    EXPECT_EQ(flow.rows().rows().front().name, QStringLiteral("Vantor Vell Rix"));
    flow.okButtonAction();
    EXPECT_EQ(flow.state(), SetupState::accessories) << "nothing chosen yet";

    run.connectLight(light);
    EXPECT_EQ(flow.state(), SetupState::connectingAccessory);
    run.prepare();
    ASSERT_EQ(flow.state(), SetupState::wifiConfiguration);
    EXPECT_TRUE(flow.snapshot().certificatesUploaded);
    // The order matters here too: Home has to be second, since the next selection takes the
    // network at index 1.
    EXPECT_EQ(ssids(flow.wifiChoice().offeredNetworks()),
              (std::vector{QStringLiteral("Guest"), QStringLiteral("Home")}));

    // Connect waits for the password of a secured network.
    flow.selectNetwork(flow.wifiChoice().offeredNetworks().at(1).identifier());
    flow.okButtonAction();
    EXPECT_EQ(flow.state(), SetupState::wifiConfiguration);
    run.join(QStringLiteral("Home"));
    EXPECT_EQ(flow.state(), SetupState::connectingAccessoryToWifi);
    run.rig().advance(3s);
    ASSERT_EQ(flow.state(), SetupState::finish);
    EXPECT_EQ(flow.connectedDeviceAddress(), QStringLiteral("192.168.1.23"));
    // Read from the simulated light, not from the flow, so it shows what was really written over
    // the radio.
    EXPECT_EQ(run.rig().radio().light(light).credential(),
              std::pair(QStringLiteral("Home"), SetupServicesRig::password));
    // The whole path is compared, so the two OK presses that were held back, one without a light
    // and one without a password, would show up here had they entered a step.
    EXPECT_EQ(run.entered, (std::vector{SetupState::searchingForAccessories, SetupState::accessories,
                                        SetupState::connectingAccessory, SetupState::wifiConfiguration,
                                        SetupState::connectingAccessoryToWifi, SetupState::finish}));

    flow.okButtonAction();
    run.rig().settle();
    EXPECT_EQ(run.endings, 1);
    EXPECT_TRUE(flow.hasEnded());
    EXPECT_FALSE(run.rig().radio().isScanning());
    EXPECT_FALSE(run.rig().radio().isConnected(light));
}

TEST(BluetoothSetupFlowTest, EveryWayALightFailsEndsInAStepThatSaysWhyAndTryAgainStartsOver)
{
    // One way to fail: a light altered before it is added, or an event during its preparation,
    // with the step and reason expected from it.
    struct Case {
        const char* label;
        // Changes the options before the light is added to the rig.
        std::function<void(SimulatedSetupLight::Options&)> breakLight;
        // What happens to the light once it is being prepared, if anything.
        std::function<void(FlowRun&, const QUuid&)> whilePrepared;
        // Whether the light gets as far as its network list.
        bool listsNetworks;
        SetupState step;
        // Empty for the cases that end in the failed step: there the snapshot must carry no reason
        // at all.
        std::optional<SetupFailure> failure;
    };
    const auto none = [](auto&) {};
    const auto nothing = [](FlowRun&, const QUuid&) {};
    const std::vector<Case> cases{
        {"refuses the certificates", [](auto& light) { light.fault = Fault::nakInit; }, nothing, false,
         SetupState::setupFailed, SetupFailure::certificates},
        {"scan fails", [](auto& light) { light.fault = Fault::failingScan; }, nothing, false, SetupState::setupFailed,
         SetupFailure::wifiScan},
        {"drops its connection", none,
         [](FlowRun& run, const QUuid& light) {
             // Cuts the connection after the light was chosen and before the clock moves, so the
             // flow is still preparing. Settling delivers the loss at that point.
             run.rig().radio().disconnectLight(light);
             run.rig().settle();
         },
         false, SetupState::setupFailed, SetupFailure::lostConnection},
        {"wrong password", [](auto& light) { light.fault = Fault::wrongPassword; }, nothing, true, SetupState::failed,
         std::nullopt},
        {"credential refused", [](auto& light) { light.refusedWrites = {ShortId::wifiCredential}; }, nothing, true,
         SetupState::failed, std::nullopt},
        {"behaviour cannot be written",
         [](auto& light) { std::erase(light.characteristics, ShortId::wifiConnectionBehavior); }, nothing, true,
         SetupState::setupFailed, SetupFailure::noAnswer},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.label);
        FlowRun run;
        BluetoothSetupFlow& flow = run.flow();
        SimulatedSetupLight::Options options = run.rig().lightOptions();
        test.breakLight(options);
        const QUuid light = run.rig().addLight(options);
        run.search();
        run.connectLight(light);
        test.whilePrepared(run, light);
        run.prepare();
        // Cases that never list networks must have failed within the time prepare() gives. The
        // others have to reach the list first, which shows that it is the join that fails.
        if (test.listsNetworks) {
            ASSERT_EQ(flow.state(), SetupState::wifiConfiguration);
            // Sends the rig's usual password in each of these cases, so the failure comes from how
            // the light was set up and not from what was typed.
            run.join(QStringLiteral("Home"));
            run.rig().advance(3s);
        }
        EXPECT_EQ(flow.state(), test.step);
        EXPECT_EQ(flow.snapshot().failure, test.failure);

        // Try Again starts afresh, the light no longer connected.
        flow.errorButtonAction();
        run.rig().settle();
        EXPECT_EQ(flow.state(), SetupState::intro);
        EXPECT_FALSE(run.rig().radio().isConnected(light));
        EXPECT_FALSE(flow.wifiChoice().networks());
        // Failing and trying again are not an end: the same flow goes on from its intro.
        EXPECT_EQ(run.endings, 0);
    }
}

// Each step that waits ends on its own bound, to the tick, on the services' clock.
TEST(BluetoothSetupFlowTest, EveryWaitEndsOnItsBound)
{
    struct Case {
        const char* label;
        // From the start to the step that waits.
        std::function<void(FlowRun&)> reach;
        SetupState waiting;
        // Counted from entering the waiting step, so reach has to stop as soon as that step
        // begins. Clock time spent in it beforehand would make the step end before the first
        // check.
        std::chrono::milliseconds bound;
        SetupState after;
    };
    // Finds and chooses a light that takes its time as the options say.
    const auto chooseSlowLight = [](FlowRun& run, const std::function<void(SimulatedSetupLight::Options&)>& slow) {
        // Stops right after the light is chosen, without prepare(), so that the preparation bound
        // can be measured in full.
        SimulatedSetupLight::Options options = run.rig().lightOptions();
        slow(options);
        const QUuid light = run.rig().addLight(options);
        run.search();
        run.connectLight(light);
    };
    const std::vector<Case> cases{
        {"search, with no light", [](FlowRun& run) { run.search(); }, SetupState::searchingForAccessories,
         BluetoothSetupFlow::searchTimeout, SetupState::noAccessoriesFound},
        {"preparation, of a light that keeps scanning",
         [&](FlowRun& run) { chooseSlowLight(run, [](auto& light) { light.scanningReads = 1000000; }); },
         SetupState::connectingAccessory, BluetoothSetupFlow::preparationTimeout, SetupState::setupFailed},
        {"join, of a light that keeps joining",
         [&](FlowRun& run) {
             // Set before the light is added but felt only after Connect: the preparation still
             // completes as usual, and the light then reports joining for far more reads than the
             // bound allows.
             chooseSlowLight(run, [](auto& light) { light.joiningReads = 1000000; });
             run.prepare();
             run.join(QStringLiteral("Home"));
         },
         SetupState::connectingAccessoryToWifi, BluetoothSetupFlow::joinTimeout, SetupState::failed},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.label);
        FlowRun run;
        test.reach(run);
        ASSERT_EQ(run.flow().state(), test.waiting);
        // Checks both sides of the bound: one of 10 s, say, must still be waiting at 9.9 s and be
        // over at 10 s.
        run.rig().advance(test.bound - 100ms);
        EXPECT_EQ(run.flow().state(), test.waiting);
        run.rig().advance(100ms);
        EXPECT_EQ(run.flow().state(), test.after);
    }
}

// Going back to the start or trying again stops the set-up: the same light chosen again is set up from its start.
// Going back only to the list keeps the set-up, and the light's networks with it.
TEST(BluetoothSetupFlowTest, ALightChosenAgainStartsOverOnlyAfterTheSetUpStopped)
{
    const struct {
        const char* way;
        // From the networks of the first set-up back to where the light is chosen again.
        std::function<void(FlowRun&)> goBack;
        // Whether the way back drops the connection and the uploaded certificates, so that
        // choosing the light again needs a new preparation.
        bool startsOver;
    } ways[] = {
        {"Try Again",
         [](FlowRun& run) {
             // The wrong password brings the flow to its failed step, the one from which Try Again
             // is pressed here.
             run.join(QStringLiteral("Home"), QStringLiteral("not the password"));
             run.rig().advance(3s);
             ASSERT_EQ(run.flow().state(), SetupState::failed);
             run.flow().errorButtonAction();
             run.search();
         },
         true},
        {"Back to the start",
         [](FlowRun& run) {
             // The first Back leads from the networks to the list, the second from the list to the
             // intro.
             run.flow().backAction();
             run.flow().backAction();
             ASSERT_EQ(run.flow().state(), SetupState::intro);
             run.search();
         },
         true},
        {"Back to the list", [](FlowRun& run) { run.flow().backAction(); }, false},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        FlowRun run;
        BluetoothSetupFlow& flow = run.flow();
        const QUuid light = run.preparedLight(run.rig().lightOptions());
        ASSERT_EQ(flow.state(), SetupState::wifiConfiguration);
        // A failed ASSERT inside the lambda returns only from the lambda. This wrapper makes it
        // stop the test as well.
        ASSERT_NO_FATAL_FAILURE(way.goBack(run));
        run.rig().settle();
        ASSERT_EQ(flow.state(), SetupState::accessories);
        // Both expectations are the reverse of startsOver: for "Back to the list" it is false, so
        // the light must still be connected and its certificates still uploaded.
        EXPECT_EQ(run.rig().radio().isConnected(light), !way.startsOver);
        EXPECT_EQ(flow.snapshot().certificatesUploaded, !way.startsOver);

        run.connectLight(light);
        // With the set-up kept there is no prepare(): choosing the light must lead to its networks
        // without the clock moving.
        if (way.startsOver) {
            EXPECT_EQ(flow.state(), SetupState::connectingAccessory);
            EXPECT_FALSE(flow.wifiChoice().networks()) << "the stopped set-up's list";
            run.prepare();
        }
        ASSERT_EQ(flow.state(), SetupState::wifiConfiguration);
        EXPECT_EQ(ssids(flow.wifiChoice().offeredNetworks()),
                  (std::vector{QStringLiteral("Guest"), QStringLiteral("Home")}));
        // Guest and not Home, so a credential left by the first attempt of the Try Again case
        // cannot pass for this one.
        run.join(QStringLiteral("Guest"));
        run.rig().advance(3s);
        EXPECT_EQ(flow.state(), SetupState::finish);
        EXPECT_EQ(run.rig().radio().light(light).credential(),
                  std::pair(QStringLiteral("Guest"), SetupServicesRig::password));
    }
}

TEST(BluetoothSetupFlowTest, CancelAtAnyStepEndsTheFlowOnceAndLeavesNoLightHalfSetUp)
{
    for (const CancelPoint& point : cancelPoints) {
        SCOPED_TRACE(SetupStates::name(point.step).toStdString());
        FlowRun run;
        BluetoothSetupFlow& flow = run.flow();
        const QUuid light = walkTo(run, point, run.rig().lightOptions());
        ASSERT_EQ(flow.state(), point.step);
        // The join offers no Cancel: the window's close, which ends the flow, stands for it.
        if (SetupButtons::cancel(flow.snapshot()).action != SetupAction::none) {
            flow.cancelAction();
        } else {
            flow.end();
        }
        // A second end on top of the first, which must not be announced again: endings stays at 1.
        flow.end();
        // Taken after the end, so that only steps entered later count against the flow.
        const std::size_t enteredBefore = run.entered.size();
        run.rig().advance(BluetoothSetupFlow::joinTimeout);
        EXPECT_EQ(run.endings, 1);
        EXPECT_EQ(run.entered.size(), enteredBefore) << "no bound runs on after the end";
        EXPECT_FALSE(run.rig().radio().isScanning());
        // The id is null at points reached without a light, and then there is no connection or
        // credential to look up.
        if (!light.isNull()) {
            EXPECT_FALSE(run.rig().radio().isConnected(light));
            // Ending does not take back a credential already written: with 4 steps taken the light
            // must hold none, with 5 it must hold one.
            EXPECT_EQ(run.rig().radio().light(light).credential().has_value(), point.stepsTaken > 4);
        }
    }
}

TEST(BluetoothSetupFlowTest, WithoutBluetoothTheStepSaysWhyAndTheSearchStartsOnceItIsOn)
{
    // Declared before the run because the callback keeps a reference to it.
    int settingsOpened = 0;
    SetupServicesRig::Options options;
    options.openBluetoothSettings = [&settingsOpened] { ++settingsOpened; };
    FlowRun run(options);
    BluetoothSetupFlow& flow = run.flow();
    run.rig().radio().setState(BluetoothRadio::State::poweredOff);
    run.search();
    ASSERT_EQ(flow.state(), SetupState::bluetoothError);
    EXPECT_EQ(flow.snapshot().bluetoothAccessState, BluetoothAccessState::poweredOff);
    // In this step the button opens the Bluetooth settings and the flow stays where it is, whereas
    // after a failed set-up it leads back to the intro.
    flow.errorButtonAction();
    EXPECT_EQ(settingsOpened, 1);
    EXPECT_EQ(flow.state(), SetupState::bluetoothError);

    // Switched on: the search starts, with a fresh bound.
    run.rig().advance(BluetoothSetupFlow::searchTimeout);
    run.rig().radio().setState(BluetoothRadio::State::poweredOn);
    run.rig().settle();
    EXPECT_EQ(flow.state(), SetupState::searchingForAccessories);
    // Nearly two search bounds have now passed since search() was called. A bound counted from
    // that call would have run out, so still searching means it was counted from switching on.
    run.rig().advance(BluetoothSetupFlow::searchTimeout - 100ms);
    EXPECT_EQ(flow.state(), SetupState::searchingForAccessories);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
