/*
 * Drives a light against a simulated one through its regular cycle of uploads and polls. Tests
 * edit the working values, settings or name, call sendDataToDevicesIfNeeded() or let the rig tick,
 * and then compare the recorded requests, the confirmed state and the reports to the management.
 * The sending call returns true while something is pending, in flight or blocked, and several
 * waits rely on that. Further tests cover resends with growing pauses, the order in which
 * documents are polled, holds on the values, identify requests and scenes rendered from scripts.
 */
#include "tests/support/LightRecords.h"
#include "tests/support/lightrig/LightRigFixtures.h"

#include "tests/devices/light/FakeSceneGenerator.h"
#include "tests/support/LogCapture.h"
#include "tests/support/lightsim/RecordedRequest.h"

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;

// A body that does not parse becomes a null Json, so a comparison with an expected object fails in
// the test instead of here.
Json bodyOf(const RecordedRequest& request)
{
    return JsonCoding::parse(request.body).value_or(Json());
}

class LightDeviceCycleTest : public LightTestFixture {
protected:
    // A light of the model, brought up and with its requests of the initialisation forgotten.
    std::unique_ptr<TestLight> readyLight(SimulatedLight& simulated, TestLight::Capabilities capabilities = {})
    {
        // Bringing the light up causes requests and reports of its own. Both records are cleared
        // afterwards, so tests can compare whole lists and exact counts.
        auto light = m_rig.makeLight(simulated, QStringLiteral("Light A"), capabilities);
        m_rig.bringUp(*light);
        simulated.clearRequests();
        m_rig.management().clear();
        return light;
    }
};

TEST_F(LightDeviceCycleTest, ABrightnessEditIsUploadedAsOnePutAndConfirmed)
{
    SimulatedLight& simulated = m_rig.simulate(QStringLiteral("Vantor"), QStringLiteral("SN1"));
    auto light = readyLight(simulated);
    ASSERT_NE(light->currentLightValues(), nullptr);

    workingValues(*light).setBrightness(40);
    // The first call starts the upload. The second returns true because of it but must not send
    // again, which the single PUT in the request list confirms.
    EXPECT_TRUE(light->sendDataToDevicesIfNeeded());
    EXPECT_TRUE(light->sendDataToDevicesIfNeeded()) << "the upload is still in flight";
    ASSERT_TRUE(m_rig.advanceUntil([&] { return light->originalLightValues()->brightness() == 40; }));

    EXPECT_EQ(requestLines(simulated.requests()), QStringList{QStringLiteral("PUT /velbrin/lights")});
    const Json sent = bodyOf(simulated.requests().constFirst());
    // Compared as text, since a JSON number 40.0 would equal 40 and hide the fraction.
    EXPECT_EQ(sent["lights"][0]["brightness"].dump(), "40") << "integral values go out without a fraction";
    EXPECT_EQ(simulated.state(LightDocument::Lights)["lights"][0]["brightness"], 40);
    // The list is compared in order: the announcement of the change has to come before the report
    // that it happened.
    EXPECT_EQ(m_rig.management().names(), (QStringList{QStringLiteral("deviceConfigurationWillChange"),
                                                       QStringLiteral("deviceConfigurationDidChange")}));
    EXPECT_FALSE(light->sendDataToDevicesIfNeeded()) << "nothing is left to upload";
    EXPECT_FALSE(light->updatingLightValues());
}

TEST_F(LightDeviceCycleTest, TheLightsTakeUploadsFirstThenSettingsThenTheDisplayName)
{
    SimulatedLight& simulated = m_rig.simulate(QStringLiteral("Vantor Vell"), QStringLiteral("SN1"));
    auto light = readyLight(simulated, {.supportsSetAccessoryInfo = true});
    // The three edits are pending together before the first tick, so the order of the requests is
    // the light's own choice.
    workingValues(*light).setBrightness(55);
    workingSettings(*light).setPowerOnBrightness(60);
    light->setName(QStringLiteral("Desk"));

    // A request is recorded on arrival, before its answer is handled. The second condition
    // therefore waits until the rename has been answered too.
    ASSERT_TRUE(
        m_rig.tickUntil(*light, [&] { return simulated.requests().size() == 3 && !light->updatingAccessoryInfo(); }));
    // Leaves time for a surplus request, which the exact list below would then show.
    m_rig.settleAfterReplies(*light, 5s);
    EXPECT_EQ(requestLines(simulated.requests()),
              (QStringList{QStringLiteral("PUT /velbrin/lights"), QStringLiteral("PUT /velbrin/lights/settings"),
                           QStringLiteral("PUT /velbrin/accessory-info")}));
    // Just the changed field is sent, not the whole accessory info.
    EXPECT_EQ(bodyOf(simulated.requests().at(2)), (Json{{"displayName", "Desk"}}));
    EXPECT_EQ(light->originalAccessoryInfo()->displayName(), QStringLiteral("Desk"));
    EXPECT_EQ(light->originalLightSettings()->powerOnBrightness(), 60);
    EXPECT_EQ(m_rig.management().count(QStringLiteral("deviceSettingsDidChange")), 1);
}

TEST_F(LightDeviceCycleTest, ARejectedUploadPutsTheConfirmedValuesBack)
{
    SimulatedLight& simulated = m_rig.simulate(QStringLiteral("Vantor"), QStringLiteral("SN1"));
    auto light = readyLight(simulated);
    // One 400 is enough to give the edit up, unlike the 500 and 403 of the refusal cases, which
    // are tried several times.
    simulated.faults().add(RequestMatch::to("PUT", QStringLiteral("/velbrin/lights")), Fault::withStatus(400));

    workingValues(*light).setBrightness(40);
    light->sendDataToDevicesIfNeeded();
    ASSERT_TRUE(m_rig.advanceUntil([&] { return !light->updatingLightValues(); }));
    // The edit to 40 is gone and the confirmed 20 is back, so nothing differs and nothing is left
    // to send.
    EXPECT_EQ(light->currentLightValues()->brightness(), 20);
    EXPECT_TRUE(light->currentLightValues()->isEqual(*light->originalLightValues()));
    EXPECT_FALSE(light->sendDataToDevicesIfNeeded());
    EXPECT_EQ(simulated.requests().size(), 1);
}

struct RefusalCase {
    const char* label;
    // Selects both the request that fails and the kind of edit the test makes.
    QString path;
    Fault fault;
    // The light answers the upload, with a refusal; else the upload fails on its connection.
    bool answered;
};

class RefusedUploadTest : public LightDeviceCycleTest, public testing::WithParamInterface<RefusalCase> {};

// A light that keeps refusing an upload, or keeps failing it on its connection while it still answers pings, is
// asked again with growing pauses, a few times, and then the edit is dropped with a log line instead of being sent on
// every tick for ever. A light that gave no answer is marked as not taking changes; one that refused is not.
TEST_P(RefusedUploadTest, IsResentAFewTimesWithPausesThenDroppedAndLogged)
{
    SimulatedLight& simulated = m_rig.simulate(QStringLiteral("Vantor Vell"), QStringLiteral("SN1"));
    auto light = readyLight(simulated, {.supportsSetAccessoryInfo = true});
    // The fault has to last for the whole test; a single one would let the second attempt succeed.
    simulated.faults().add(RequestMatch::to("PUT", GetParam().path), GetParam().fault, FaultScript::always);
    LogCapture capture;
    // Set up before the edit, so that the first attempt is recorded and the pauses can be measured
    // from it.
    const auto arrivals = m_rig.recordArrivals(simulated, "PUT", GetParam().path);

    // Makes the one edit whose upload goes to the path under test. The last branch stands for the
    // accessory info path.
    if (GetParam().path == QStringLiteral("/velbrin/lights")) {
        workingValues(*light).setBrightness(40);
    } else if (GetParam().path == QStringLiteral("/velbrin/lights/settings")) {
        workingSettings(*light).setPowerOnBrightness(60);
    } else {
        light->setName(QStringLiteral("Desk"));
    }
    // The condition itself calls the sending method, which returns false once no edit is pending.
    // The wait thus ends when the light has dropped the edit.
    ASSERT_TRUE(m_rig.tickUntil(*light, [&] { return !light->sendDataToDevicesIfNeeded(); }));

    EXPECT_EQ(simulated.requestsTo("PUT", GetParam().path).size(), 5);
    ASSERT_EQ(arrivals->size(), 5U);
    for (std::size_t i = 1; i < arrivals->size(); ++i) {
        // The pause doubles with each attempt: i = 1 needs at least 1000 ms, then 2000, 4000 and
        // 8000 ms before the fifth. Only lower bounds are checked, as ticks can add to a pause.
        EXPECT_GE((*arrivals)[i] - (*arrivals)[i - 1], 1000ms * (1 << (i - 1))) << "pause before attempt " << i + 1;
    }
    // All three pairs are compared, whichever was edited: the dropped edit must be back at its
    // confirmed state and the others untouched.
    EXPECT_TRUE(light->currentLightValues()->isEqual(*light->originalLightValues()));
    EXPECT_TRUE(light->currentLightSettings()->isEqual(*light->originalLightSettings()));
    EXPECT_TRUE(light->currentAccessoryInfo()->hasSameDisplayName(light->originalAccessoryInfo()));
    EXPECT_EQ(capture.count(QStringLiteral("5 times in a row")), 1);
    // The mark depends on whether an answer came: refusals leave it unset, a dropped or silent
    // connection sets it.
    EXPECT_EQ(light->changeNotTaken(), !GetParam().answered);
    EXPECT_EQ(simulated.requestsTo("PUT", GetParam().path).size(), 5) << "nothing more is sent afterwards";
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusedUploadTest,
    testing::Values(
        RefusalCase{"values500", QStringLiteral("/velbrin/lights"), Fault::withStatus(500), true},
        RefusalCase{"values403", QStringLiteral("/velbrin/lights"), Fault::withStatus(403), true},
        RefusalCase{"settings503", QStringLiteral("/velbrin/lights/settings"), Fault::withStatus(503), true},
        // A light that answers 200 with its unchanged settings did not take them either.
        RefusalCase{"settingsUnchanged", QStringLiteral("/velbrin/lights/settings"), Fault::withStatus(200), true},
        // A name the light itself refuses goes back to the light's own.
        RefusalCase{"displayName500", QStringLiteral("/velbrin/accessory-info"), Fault::withStatus(500), true},
        RefusalCase{"valuesConnectionReset", QStringLiteral("/velbrin/lights"), Fault::drop(), false},
        RefusalCase{"settingsTimedOut", QStringLiteral("/velbrin/lights/settings"), Fault::silence(), false}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.label); });

TEST_F(LightDeviceCycleTest, AFailedRenameIsNotConfirmedAndGoesOutAgain)
{
    SimulatedLight& simulated = m_rig.simulate(QStringLiteral("Vantor Vell"), QStringLiteral("SN1"));
    auto light = readyLight(simulated, {.supportsSetAccessoryInfo = true});
    // Added without FaultScript::always, so it hits the first rename only and the resend can
    // succeed.
    simulated.faults().add(RequestMatch::to("PUT", QStringLiteral("/velbrin/accessory-info")), Fault::withStatus(500));

    light->setName(QStringLiteral("Desk"));
    light->sendDataToDevicesIfNeeded();
    ASSERT_TRUE(m_rig.advanceUntil([&] { return !light->updatingAccessoryInfo(); }));
    // The failed PUT must leave the confirmed name alone, or the light would see no difference and
    // send nothing more.
    EXPECT_NE(light->originalAccessoryInfo()->displayName(), QStringLiteral("Desk"));
    EXPECT_TRUE(light->sendDataToDevicesIfNeeded()) << "the rename is still pending";

    ASSERT_TRUE(m_rig.tickUntil(
        *light, [&] { return light->originalAccessoryInfo()->displayName() == QStringLiteral("Desk"); }));
    // The refused rename and the accepted one.
    EXPECT_EQ(simulated.requestsTo("PUT", QStringLiteral("/velbrin/accessory-info")).size(), 2);
    EXPECT_EQ(simulated.state(LightDocument::AccessoryInfo)["displayName"], "Desk");
}

// The name the person typed is never dropped for a light that answers pings but takes no connection: it stays the
// light's name, stored as such, and goes out again with the pauses; the light is marked as not taking changes, with
// one log line, until it answers and takes the name.
TEST_F(LightDeviceCycleTest, ANameALightTakingNoConnectionDoesNotGetIsKeptUntilItAnswers)
{
    SimulatedLight& simulated = m_rig.simulate(QStringLiteral("Vantor Vell"), QStringLiteral("SN1"));
    auto light = readyLight(simulated, {.supportsSetAccessoryInfo = true});
    const QString path = QStringLiteral("/velbrin/accessory-info");
    // From here connections fail before a request can be recorded, which is why the request count
    // at the end is so low.
    ASSERT_TRUE(simulated.setRefusesConnections(true));
    LogCapture capture;

    light->setName(QStringLiteral("Desk"));
    // The mark appears once the tries have failed for long enough; the test then goes on to show
    // that the name outlives it.
    ASSERT_TRUE(m_rig.tickUntil(*light, [&] { return light->changeNotTaken(); }));
    // Long enough for the tries to give up again, were the name given up.
    const Clock::TimePoint later = m_rig.clock().now() + 90s;
    ASSERT_TRUE(m_rig.tickUntil(
        *light, [&] { return m_rig.clock().now() >= later; }, 1s));
    // Looks at the name in three places: the one shown, the custom one stored for the light and
    // the one in its working accessory info.
    const auto stillTheName = [&] {
        EXPECT_EQ(light->name(), QStringLiteral("Desk"));
        EXPECT_EQ(light->customName(light->internalName()), QStringLiteral("Desk"));
        EXPECT_EQ(light->currentAccessoryInfo()->displayName(), QStringLiteral("Desk"));
    };
    stillTheName();
    EXPECT_TRUE(light->sendDataToDevicesIfNeeded()) << "the rename is still pending";
    // One line in spite of the repeated tries, and no line that speaks of a dropped change.
    EXPECT_EQ(capture.count(QStringLiteral("it is sent again until it answers")), 1);
    EXPECT_EQ(capture.count(QStringLiteral("the change is dropped")), 0);

    ASSERT_TRUE(simulated.setRefusesConnections(false));
    ASSERT_TRUE(m_rig.tickUntil(
        *light, [&] { return light->originalAccessoryInfo()->displayName() == QStringLiteral("Desk"); }));
    stillTheName();
    // The mark must go once the light has taken the name, or it would stay flagged although it
    // works again.
    EXPECT_FALSE(light->changeNotTaken());
    EXPECT_EQ(simulated.state(LightDocument::AccessoryInfo)["displayName"], "Desk");
    // Only the PUT that got through is on record; the refused connections left none.
    EXPECT_EQ(simulated.requestsTo("PUT", path).size(), 1);
    EXPECT_EQ(capture.count(QStringLiteral("it is sent again until it answers")), 1) << "said once";
}

struct PollCase {
    const char* label;
    // Intervals are in seconds. Zero makes a document due at once, and 1000 keeps it from falling
    // due within the test.
    double lightValues;
    double lightSettings;
    double accessoryInfo;
    double batteryInfo;
    bool hasBattery;
    QStringList expected;
};

class PollIntervalTest : public LightDeviceCycleTest, public testing::WithParamInterface<PollCase> {};

TEST_P(PollIntervalTest, AsksForTheFirstDueDocumentOnly)
{
    const PollCase& poll = GetParam();
    m_rig.setDefault(QStringLiteral("lightValuesPollInterval"), poll.lightValues);
    m_rig.setDefault(QStringLiteral("lightSettingsPollInterval"), poll.lightSettings);
    m_rig.setDefault(QStringLiteral("batteryInfoPollInterval"), poll.batteryInfo);
    // This interval depends on the view in use, hence a map keyed by context instead of a single
    // number.
    m_rig.setDefault(QStringLiteral("accessoryInfoPollIntervals"),
                     QVariantMap{{QStringLiteral("mainTableView"), poll.accessoryInfo}});
    SimulatedLight& simulated = m_rig.simulate(QStringLiteral("Vantor Kesh"), QStringLiteral("SN1"));
    auto light = readyLight(simulated, {.hasBattery = poll.hasBattery});

    // Two seconds exceed the 0.2 s interval of the elapsed case and stay far below the 1000 s of
    // the others.
    m_rig.settle(2s);
    EXPECT_FALSE(light->sendDataToDevicesIfNeeded());
    // The first call may send one request. The second comes while that is in flight and must add
    // none, except for the battery info.
    light->receiveDataFromDevicesIfNeeded();
    light->receiveDataFromDevicesIfNeeded();
    m_rig.settleAfterReplies(*light, 10s);
    EXPECT_EQ(requestLines(simulated.requests()), poll.expected)
        << "one request per call, none while in flight or not due";
}

// The cases reveal the order of precedence: values, settings, accessory info, battery info. Each
// of the first four sets the documents before its own to 1000 s, so the next one in line is
// reached. The noBattery case has a battery interval of 0 and still expects no request.
INSTANTIATE_TEST_SUITE_P(
    Intervals, PollIntervalTest,
    testing::Values(PollCase{"values", 0, 0, 0, 0, true, {QStringLiteral("GET /velbrin/lights")}},
                    PollCase{"settings", 1000, 0, 0, 0, true, {QStringLiteral("GET /velbrin/lights/settings")}},
                    PollCase{"accessoryInfo", 1000, 1000, 0, 0, true, {QStringLiteral("GET /velbrin/accessory-info")}},
                    // The battery info has no in-flight guard: each due call asks again.
                    PollCase{
                        "battery",
                        1000,
                        1000,
                        1000,
                        0,
                        true,
                        {QStringLiteral("GET /velbrin/battery-info"), QStringLiteral("GET /velbrin/battery-info")}},
                    PollCase{"noBattery", 1000, 1000, 1000, 0, false, {}},
                    // At 100 times the speed, 0.2 s have passed after the pause of 20 ms.
                    PollCase{"elapsed", 0.2, 1000, 1000, 1000, true, {QStringLiteral("GET /velbrin/lights")}}),
    [](const testing::TestParamInfo<PollCase>& info) { return std::string(info.param.label); });

TEST_F(LightDeviceCycleTest, TheSettingsViewShortensTheAccessoryInfoInterval)
{
    m_rig.setDefault(QStringLiteral("lightValuesPollInterval"), 1000.0);
    m_rig.setDefault(QStringLiteral("lightSettingsPollInterval"), 1000.0);
    m_rig.setDefault(QStringLiteral("accessoryInfoPollIntervals"),
                     QVariantMap{{QStringLiteral("mainTableView"), 1000.0}, {QStringLiteral("settings"), 0.0}});
    SimulatedLight& simulated = m_rig.simulate(QStringLiteral("Vantor"), QStringLiteral("SN1"));
    auto light = readyLight(simulated);

    // In the main table view nothing is due at 1000 s, so this call must send nothing. The single
    // request expected below belongs to the call after the switch.
    light->receiveDataFromDevicesIfNeeded();
    light->updateAccessoryInfoPollIntervalManagerContext(AccessoryInfoPollIntervalManager::Context::settings);
    light->receiveDataFromDevicesIfNeeded();
    m_rig.settleAfterReplies(*light, 10s);
    EXPECT_EQ(requestLines(simulated.requests()), QStringList{QStringLiteral("GET /velbrin/accessory-info")});
}

TEST_F(LightDeviceCycleTest, ABusyLightNeitherUploadsNorIsPolled)
{
    SimulatedLight& simulated = m_rig.simulate(QStringLiteral("Vantor"), QStringLiteral("SN1"));
    auto light = readyLight(simulated);
    workingValues(*light).setBrightness(40);

    // Hiding makes the light busy: the sending call still returns true for it, yet no request may
    // go out.
    light->setHidden(true);
    EXPECT_TRUE(light->sendDataToDevicesIfNeeded());
    light->receiveDataFromDevicesIfNeeded();
    m_rig.settleAfterReplies(*light, 5s);
    EXPECT_TRUE(simulated.requests().isEmpty());
}

// A hold keeps the values back, from uploads and from polls, which would put what the light plays in place of the
// held edit; the settings and the name go and are polled meanwhile. The values go once the last hold has ended.
TEST_F(LightDeviceCycleTest, AHoldKeepsOnlyTheValuesBackUntilItsLastHolderLetsGo)
{
    // With an interval of 0 the values would be polled at the first chance, so their absence from
    // the requests is due to the hold.
    m_rig.setDefault(QStringLiteral("lightValuesPollInterval"), 0.0);
    m_rig.setDefault(QStringLiteral("lightSettingsPollInterval"), 0.0);
    SimulatedLight& simulated = m_rig.simulate(QStringLiteral("Vantor Vell"), QStringLiteral("SN1"));
    auto light = readyLight(simulated, {.supportsSetAccessoryInfo = true});
    // Two holders at once show that releasing one does not release the values.
    std::unique_ptr<LightValuesHold> first = light->holdLightValues();
    std::unique_ptr<LightValuesHold> second = light->holdLightValues();
    workingValues(*light).setBrightness(55);
    workingSettings(*light).setPowerOnBrightness(60);
    const QString desk = QStringLiteral("Desk");
    light->setName(desk);
    // Gives the simulated light a brightness of 70 that differs from the held 55. A poll of the
    // values would bring it in and endanger the edit.
    Json played = simulated.state(LightDocument::Lights);
    played["lights"][0]["brightness"] = 70;
    simulated.setState(LightDocument::Lights, played);

    // The name is last in the upload order, so its confirmation shows that the held values did not
    // block the steps after them.
    ASSERT_TRUE(m_rig.tickUntil(*light, [&] { return light->originalAccessoryInfo()->displayName() == desk; }));
    EXPECT_EQ(light->originalLightSettings()->powerOnBrightness(), 60);
    const QString values = QStringLiteral("/velbrin/lights");
    ASSERT_TRUE(m_rig.tickUntil(*light, [&] {
        return !simulated.requestsTo("GET", QStringLiteral("/velbrin/lights/settings")).isEmpty();
    })) << "the settings are polled";
    EXPECT_TRUE(simulated.requestsTo("PUT", values).isEmpty());
    EXPECT_TRUE(simulated.requestsTo("GET", values).isEmpty());
    EXPECT_EQ(light->currentLightValues()->brightness(), 55) << "the held edit stays";

    // The result is false although the 55 is still unsent: held values do not count as pending
    // work.
    first.reset();
    EXPECT_FALSE(light->sendDataToDevicesIfNeeded()) << "the other holder still holds";
    second.reset();
    ASSERT_TRUE(m_rig.tickUntil(*light, [&] { return light->originalLightValues()->brightness() == 55; }));
    EXPECT_EQ(simulated.requestsTo("PUT", values).size(), 1);

    // A hold may outlive its light.
    first = light->holdLightValues();
    // The light goes first, so the hold is released with no light left to tell.
    light.reset();
    first.reset();
}

TEST_F(LightDeviceCycleTest, IdentifyPostsWithoutBodyAndLogsAnythingButOk)
{
    SimulatedLight& simulated = m_rig.simulate(QStringLiteral("Vantor"), QStringLiteral("SN1"));
    // Made without bringing it up: identify works on a light that has not been initialised, and
    // the list of requests starts out empty.
    auto light = m_rig.makeLight(simulated, QStringLiteral("Light A"));
    LogCapture capture;

    light->identify();
    ASSERT_TRUE(m_rig.advanceUntil([&] { return simulated.requests().size() == 1; }));
    const RecordedRequest& request = simulated.requests().constFirst();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, QStringLiteral("/velbrin/identify"));
    EXPECT_TRUE(request.body.isEmpty());
    EXPECT_EQ(capture.count(QStringLiteral("identify Light A")), 1);

    // 202 is a success in HTTP terms, but here anything other than 200 is logged as an error.
    simulated.faults().add(RequestMatch::any(), Fault::withStatus(202));
    light->identify();
    // Waits for the log line and not for the request, which arrives before its answer has been
    // handled.
    ASSERT_TRUE(m_rig.advanceUntil([&] {
        return capture.count(QStringLiteral("got http error while sending identify request to device Light A")) == 1;
    }));
}

TEST_F(LightDeviceCycleTest, ScriptScenesAreRenderedAndOnlyFullScenesAreAnnouncedAndDeflated)
{
    auto generator = std::make_unique<FakeSceneGenerator>();
    // Taken before the move. The object stays where it is when its ownership moves to the
    // services, so the reference remains valid.
    FakeSceneGenerator& scenes = *generator;
    m_rig.services().scenes.setGenerator(std::move(generator));
    SimulatedLight& simulated = m_rig.simulate(QStringLiteral("Strano Quen"), QStringLiteral("SN1"));
    auto light = readyLight(simulated, {.useJavascriptScenes = true});
    // Name and parameters are the same for both scenes; the identifier alone tells them apart.
    const auto playScene = [&light](const QString& id) {
        workingValues(*light).setScene(std::make_unique<LightScene>(
            id, QStringLiteral("Aurora"), sceneParametersForIdentifier(QStringLiteral("aurora"))));
    };
    playScene(QStringLiteral("scene-1"));
    // Makes scene-1 the confirmed scene without an upload, so the next edit differs from it only
    // in being on or off. The copy keeps the confirmed and working values separate.
    light->setOriginalLightValues(light->currentLightValues()->copy(), wholeRecordKey());

    // Yields a toggle-only rendering, which is neither announced nor deflated.
    workingValues(*light).setLightIsOn(!light->currentLightValues()->lightIsOn());
    light->sendDataToDevicesIfNeeded();
    ASSERT_TRUE(m_rig.advanceUntil([&] { return !light->updatingLightValues(); }));
    playScene(QStringLiteral("scene-2"));
    light->sendDataToDevicesIfNeeded();
    ASSERT_TRUE(m_rig.advanceUntil([&] { return !light->updatingLightValues(); }));

    const QList<RecordedRequest> uploads = simulated.requestsTo("PUT", QStringLiteral("/velbrin/lights"));
    ASSERT_EQ(uploads.size(), 2);
    // Header names are case-insensitive in HTTP, so they are lowered before the comparison. An
    // absent header gives an empty array.
    const auto encoding = [](const RecordedRequest& request) {
        for (const auto& [name, value] : request.headers) {
            if (name.toLower() == "content-encoding") {
                return value;
            }
        }
        return QByteArray();
    };
    EXPECT_EQ(encoding(uploads[0]), QByteArray());
    EXPECT_EQ(encoding(uploads[1]), QByteArrayLiteral("deflate"));
    ASSERT_EQ(scenes.requests.size(), 2);
    EXPECT_TRUE(scenes.requests[0].second.toggleOnly);
    EXPECT_EQ(scenes.requests[1].second.identifier, QStringLiteral("scene-2"));
    EXPECT_EQ(scenes.requests[1].second.ledCount, simulated.product().ledCount);
    // A full rendering has none of the three restricting flags set.
    EXPECT_FALSE(scenes.requests[1].second.toggleOnly || scenes.requests[1].second.brightnessOnly ||
                 scenes.requests[1].second.sceneNameOnly);
    // Two uploads were made but just one pair of reports is expected, as the toggle of scene-1 is
    // not announced.
    EXPECT_EQ(m_rig.management().count(QStringLiteral("willUploadScene")), 1);
    EXPECT_EQ(m_rig.management().count(QStringLiteral("didUploadScene")), 1);
}

TEST_F(LightDeviceCycleTest, AScriptSceneWithoutItsScriptIsNotUploaded)
{
    SimulatedLight& simulated = m_rig.simulate(QStringLiteral("Strano Quen"), QStringLiteral("SN1"));
    auto light = readyLight(simulated, {.useJavascriptScenes = true});
    workingValues(*light).setScene(std::make_unique<LightScene>(
        QStringLiteral("scene-1"), QStringLiteral("Aurora"), sceneParametersForIdentifier(QStringLiteral("aurora"))));

    // True means that the edit is still pending, not that something was sent; the empty request
    // list below makes the difference clear.
    EXPECT_TRUE(light->sendDataToDevicesIfNeeded()) << "no scene generator";
    // With a generator in place the cause changes: now the script named by the scene's parameters
    // is the part that is not there.
    m_rig.services().scenes.setGenerator(std::make_unique<FakeSceneGenerator>());
    workingValues(*light).setScene(std::make_unique<LightScene>(QStringLiteral("scene-1"), QStringLiteral("Aurora"),
                                                                sceneParametersForIdentifier(QStringLiteral("other"))));
    EXPECT_TRUE(light->sendDataToDevicesIfNeeded()) << "a script that is not loaded";
    m_rig.settleAfterReplies(*light, 5s);
    EXPECT_TRUE(simulated.requests().isEmpty());
    // An upload abandoned before sending must not leave the updating flag set, or the light would
    // look busy from then on.
    EXPECT_FALSE(light->updatingLightValues());
    EXPECT_FALSE(light->currentLightValues()->isEqual(*light->originalLightValues())) << "the edit stays";
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
