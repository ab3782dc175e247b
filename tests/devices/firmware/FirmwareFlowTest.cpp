/*
 * Drives whole firmware updates against a simulated light: prepare, upload in pieces, execute,
 * restart and return. A test starts a rig, hands the updater an image and advances the rig's clock
 * until the recording delegate has seen the call it waits for. The results are then read from
 * three sides: the delegate's calls, the requests the simulated light received and the captured
 * log. The restart is the one step with a manual part, as the test itself must report the light
 * unreachable and reachable again before the updater can see the new build.
 */
#include "devices/firmware/FirmwareUpdate.h"
#include "devices/firmware/FirmwareUpdater.h"
#include "platform/NotificationCenter.h"
#include "tests/devices/firmware/FirmwareTestLight.h"
#include "tests/devices/firmware/RecordingFirmwareDelegate.h"
#include "tests/devices/firmware/TestFirmwareImage.h"
#include "tests/support/LogCapture.h"
#include "tests/support/QStringPrinting.h"
#include "tests/support/lightrig/LightRigFixtures.h"

#include <QTemporaryDir>
#include <QUrlQuery>

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;

// The paths serve both to pick out recorded requests and to aim faults, so a wrong one would let a
// fault miss its request.
const QString dataPath = QStringLiteral("/velbrin/firmware-update/data");
const QString preparePath = QStringLiteral("/velbrin/firmware-update/prepare");
const QString executePath = QStringLiteral("/velbrin/firmware-update/execute");
const QString lightsPath = QStringLiteral("/velbrin/lights");

// The names under which the delegate records its calls, compared as text and in order.
const QString prepared = QStringLiteral("firmwareUpdatePrepared");
// Comes once for each piece that another one follows; the last piece is reported as uploaded
// instead. Three pieces therefore give two of these.
const QString sent = QStringLiteral("firmwareDataRequestSent");
const QString uploaded = QStringLiteral("firmwareDataUploaded");
// Reported even when the execute request is then refused or left unanswered, so it does not mean
// that the light agreed.
const QString executed = QStringLiteral("firmwareUpdateDidExecute");
const QString succeeded = QStringLiteral("firmwareUpdateSucceeded");
const QString failed = QStringLiteral("firmwareUpdateFailed");
// The form for a request that got no answer. A refusal by status, and a light that does not
// return, are reported by the plain form above.
const QString failedWithError = QStringLiteral("firmwareUpdateFailed(error)");

// One light under update: the simulated light, its light object (initialised), the updater and the sheet.
struct UpdateRig {
    // Not owned by the rig, and neither is the updater.
    SimulatedLight* simulated = nullptr;
    // Declared before the delegate, which is built on this light and so has to be destroyed first.
    std::unique_ptr<FirmwareTestLight> light;
    FirmwareUpdater* updater = nullptr;
    std::unique_ptr<RecordingFirmwareDelegate> delegate;
    // Counted up by the simulated light's restarted signal. Tests wait for it to leave zero before
    // they let the light return.
    int restarts = 0;
};

// Each test gets a fixture of its own, so lights, images and the clock start fresh for each test,
// though the cases looped over inside one test share them.
class FirmwareFlowTest : public LightTestFixture {
protected:
    void SetUp() override
    {
        LightTestFixture::SetUp();
        // The images are written into this folder. A fatal failure during set-up keeps the test
        // body from running at all.
        ASSERT_TRUE(m_images.isValid());
    }

    // Builds a rig that is ready for an update: the light is simulated, its object initialised,
    // and the delegate attached last. Tests that use several lights in one fixture pass distinct
    // serial numbers, which also keeps their log lines apart.
    std::unique_ptr<UpdateRig> start(FirmwareTestLight::Constants constants = {},
                                     const QString& serialNumber = QStringLiteral("SN-FW-1"))
    {
        auto rig = std::make_unique<UpdateRig>();
        rig->simulated = &m_rig.simulate(QStringLiteral("Vantor Vell Rix"), serialNumber);
        rig->simulated->setRestartDuration(20ms);
        // Captures the bare pointer. The rig lives on the heap, so its address stays the same when
        // the unique_ptr is returned to the test.
        QObject::connect(rig->simulated, &SimulatedLight::restarted, [raw = rig.get()] { ++raw->restarts; });
        rig->light = std::make_unique<FirmwareTestLight>(
            m_rig.management(), LightRig::serviceFor(*rig->simulated, serialNumber), std::move(constants));
        initialise(*rig->light);
        rig->updater = &FirmwareUpdater::forLight(*rig->light);
        rig->delegate = std::make_unique<RecordingFirmwareDelegate>(*rig->light, *rig->updater);
        return rig;
    }

    // Makes the light reachable and lets the clock run until its initialisation is over. Returns
    // void because the fatal assertions require it.
    void initialise(LightDevice& light)
    {
        light.setReachable(true);
        ASSERT_TRUE(m_rig.advanceUntil([&light] { return !light.initializing(); }));
        // An initialisation that ended without accessory info would pass the wait above, but the
        // later build number checks read that info.
        ASSERT_TRUE(light.currentAccessoryInfo());
    }

    // An image file of the size with the build, loaded in the light's piece size.
    std::unique_ptr<FirmwareUpdate> image(const UpdateRig& rig, qsizetype size, quint16 build)
    {
        // The counter gives each image its own file, so a second update in the same test does not
        // overwrite the first one's image.
        const QString path = m_images.filePath(QStringLiteral("picked-%1.bin").arg(++m_imageCount));
        TestFirmwareImage::write(path, TestFirmwareImage::make(size, {3, 0, 1}, build));
        return FirmwareUpdate::load(path, rig.light->firmwareUpdateChunkSize()).take();
    }

    // A build that differs from the one the light runs, without which its return could not show
    // that the new firmware is in place. The sum is computed as int and cast back to 16 bits; even
    // if it wraps, it stays different.
    static quint16 newBuild(const UpdateRig& rig)
    {
        return static_cast<quint16>(rig.simulated->product().firmwareBuildNumber + 7);
    }

    // What the light's pinger does once the light is back from its restart: it notices the light went away and
    // came back, and the light initialises afresh.
    void comeBack(UpdateRig& rig)
    {
        // The restart has to come first: a return reported earlier would have the light initialise
        // while it still runs the old build.
        ASSERT_TRUE(m_rig.advanceUntil([&rig] { return rig.restarts > 0; })) << "the light did not restart";
        // The light object still counts as reachable from its first initialisation, so the loss
        // must be reported before the return can be a change.
        rig.light->setReachable(false);
        rig.light->setReachable(true);
    }

    // The offsets of the pieces in the order they arrived, resends included: a piece that was sent
    // twice appears twice. A request without an offset would show up as an empty string.
    static QStringList dataOffsets(const SimulatedLight& simulated)
    {
        QStringList offsets;
        for (const RecordedRequest& request : simulated.requestsTo("PUT", dataPath)) {
            offsets.append(QUrlQuery(request.query).queryItemValue(QStringLiteral("offset")));
        }
        return offsets;
    }

    // Builds an expected call list without spelling out the repeated reports. With prepared,
    // uploaded, executed and two pieces between, it gives prepared, sent, sent, uploaded,
    // executed.
    static QStringList calls(std::initializer_list<QString> names, int piecesBetween = 0)
    {
        QStringList list(names);
        if (piecesBetween > 0) {
            // Index 1 lies right behind the first name, so the list passed in has to begin with
            // prepared.
            list.insert(1, piecesBetween, sent);
        }
        return list;
    }

    // After an update ended, nothing of it may linger: no update held, the light's pinger running, no late report,
    // and the light's return (even with the new build) is not taken for the end of that update.
    void expectEnded(UpdateRig& rig, const QStringList& expectedCalls)
    {
        EXPECT_EQ(rig.delegate->calls, expectedCalls);
        EXPECT_EQ(rig.updater->firmwareUpdate(), nullptr);
        EXPECT_TRUE(m_rig.echoNetwork().pinging()) << "the pinger was left stopped";
        // Runs the clock beyond the restart wait, so that a timer left over from the update would
        // fire now and show as an extra call below.
        m_rig.settle(pastTheTimeout());
        rig.light->setReachable(false);
        rig.light->setReachable(true);
        // The light must have finished initialising, as that is the moment at which a wait still
        // open would take it for the updated light.
        ASSERT_TRUE(m_rig.advanceUntil([&rig] { return !rig.light->initializing(); }));
        m_rig.settle(4s);
        EXPECT_EQ(rig.delegate->calls, expectedCalls) << "a report after the update had ended";
        // The light is back in the update cycle.
        EXPECT_FALSE(rig.light->isSendingFirmware());
        // Taken after the return, so only a new poll from the update cycle can satisfy the wait
        // below.
        const qsizetype polls = rig.simulated->requestsTo("GET", lightsPath).size();
        EXPECT_TRUE(
            m_rig.tickUntil(*rig.light, [&] { return rig.simulated->requestsTo("GET", lightsPath).size() > polls; }));
    }

    // The restart wait, with room to spare.
    static std::chrono::milliseconds pastTheTimeout() { return FirmwareUpdater::restartTimeout * 3 / 2; }

private:
    // Deletes the folder and the images in it when the fixture is destroyed.
    QTemporaryDir m_images;
    int m_imageCount = 0;
};

// End to end -------------------------------------------------------------------------------------------------------

struct PieceCase {
    // The offsets follow from the two sizes: they are the multiples of chunkSize, from 0, that lie
    // below imageSize.
    int chunkSize;
    qsizetype imageSize;
    QStringList offsets;
};

TEST_F(FirmwareFlowTest, UpdatesTheLightAndSeesItComeBackWithTheNewBuild)
{
    // A last piece may be short: 20000 bytes in pieces of 8192 start at 0, 8192 and 16384, leaving
    // 3616 for the third. The image of 1000 bytes fits into one piece, so that run has no sent
    // report at all.
    const std::vector<PieceCase> cases = {
        {8192, 20000, {QStringLiteral("0"), QStringLiteral("8192"), QStringLiteral("16384")}},
        {4096, 10000, {QStringLiteral("0"), QStringLiteral("4096"), QStringLiteral("8192")}},
        {4096, 1000, {QStringLiteral("0")}},
    };
    for (const PieceCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.imageSize << " bytes in pieces of " << c.chunkSize);
        // The image size doubles as the serial number, which gives each case its own light and
        // lets the log checks below name it.
        std::unique_ptr<UpdateRig> rig = start({.chunkSize = c.chunkSize}, QStringLiteral("SN-%1").arg(c.imageSize));
        const quint16 build = newBuild(*rig);
        LogCapture capture;
        // Set up before the update begins, because the arrival time is needed later to measure the
        // pinger's pause.
        const auto executeArrivals = m_rig.recordArrivals(*rig->simulated, "POST", executePath);

        // Without this the check below that pinging has stopped would also pass if it had never
        // run.
        ASSERT_TRUE(m_rig.echoNetwork().pinging());
        ASSERT_TRUE(rig->updater->requestPrepareFirmwareUpdate(image(*rig, c.imageSize, build)));
        EXPECT_NE(rig->updater->firmwareUpdate(), nullptr);
        // The light's restart must not be taken for the light going away: no pinging until it has begun.
        EXPECT_FALSE(m_rig.echoNetwork().pinging());
        ASSERT_TRUE(m_rig.advanceUntil([&rig] { return rig->delegate->calls.contains(executed); }));
        ASSERT_TRUE(m_rig.advanceUntil([this] { return m_rig.echoNetwork().pinging(); }))
            << "the pinger was not started again";
        ASSERT_EQ(executeArrivals->size(), 1U);
        // Measured on the rig's clock from the arrival of the execute request to the moment the
        // pinger was seen running.
        EXPECT_GE(m_rig.services().clock.now() - executeArrivals->front(), FirmwareUpdater::pingerRestartDelay);
        comeBack(*rig);
        ASSERT_TRUE(m_rig.advanceUntil([&rig] { return rig->delegate->ended(); }));

        // One sent report fewer than there are pieces: three offsets give two, one offset gives
        // none.
        EXPECT_EQ(rig->delegate->calls,
                  calls({prepared, uploaded, executed, succeeded}, static_cast<int>(c.offsets.size()) - 1));
        EXPECT_EQ(rig->delegate->returnedLight, rig->light.get());
        const QList<RecordedRequest> prepares = rig->simulated->requestsTo("PUT", preparePath);
        ASSERT_EQ(prepares.size(), 1);
        // The announced size is that of the whole image, not of a piece.
        EXPECT_EQ(prepares[0].body, QStringLiteral("{\"size\":%1}").arg(c.imageSize).toUtf8());
        EXPECT_EQ(dataOffsets(*rig->simulated), c.offsets);
        EXPECT_EQ(rig->simulated->requestsTo("POST", executePath).size(), 1);
        // The pieces, put together by the light, must equal an image generated again from the same
        // arguments, so a lost, doubled or swapped piece shows here.
        EXPECT_EQ(rig->simulated->firmwareImage(), TestFirmwareImage::make(c.imageSize, {3, 0, 1}, build));
        EXPECT_EQ(rig->light->currentAccessoryInfo()->firmwareBuildNumber(), build);
        EXPECT_EQ(capture.count(QStringLiteral("did send firmware prepare request to device SN-%1").arg(c.imageSize)),
                  1);
        // Numbers are padded to three digits, so for three pieces the first request is logged as
        // "000 of 003".
        EXPECT_EQ(capture.count(QStringLiteral("did send firmware data request 000 of %1 to device")
                                    .arg(c.offsets.size(), 3, 10, QLatin1Char('0'))),
                  1);
        EXPECT_EQ(capture.count(QStringLiteral("did send firmware execute request to device")), 1);
        EXPECT_EQ(capture.count(QStringLiteral("SN-%1 did reboot").arg(c.imageSize)), 1);
        expectEnded(*rig, rig->delegate->calls);
    }
}

// Failures ---------------------------------------------------------------------------------------------------------

struct FailureCase {
    // One way for an update to fail, with the calls and request counts it must leave behind.
    const char* name;
    // Applied to the light's fault script after its initialisation, so it affects the update
    // alone.
    std::function<void(FaultScript&)> faults;
    // Counts the resends, not the attempts: 3 allows four requests for the same piece.
    int retryCount;
    // Chooses how the loop waits. When false, the failure must also take at least the restart
    // timeout; the light object's return is not simulated during the update in either case.
    bool comesBack;
    QStringList calls;
    int dataRequests;
    int executeRequests;
};

TEST_F(FirmwareFlowTest, EveryFailureEndsTheUpdateWithOneReportInOrder)
{
    const auto on = [](const QByteArray& method, const QString& path, const Fault& fault, int times = 1) {
        // Captures by value, because the function is kept in the table and runs long after the
        // parameters are gone.
        return [=](FaultScript& script) { script.add(RequestMatch::to(method, path), fault, times); };
    };
    // The image has 10000 bytes in pieces of 8192, so a complete upload is two data requests and
    // one sent report. Cases that fail on the first piece have no sent report, however often it
    // was tried: with three retries, four requests end in just prepared and failed.
    const std::vector<FailureCase> cases = {
        {"prepare refused", on("PUT", preparePath, Fault::withStatus(403)), 10, true, {failed}, 0, 0},
        {"prepare unanswered", on("PUT", preparePath, Fault::silence()), 10, true, {failedWithError}, 0, 0},
        {"data refused until the retries run out",
         on("PUT", dataPath, Fault::withStatus(500), FaultScript::always),
         3,
         true,
         {prepared, failed},
         4,
         0},
        {"data unanswered with no retries",
         on("PUT", dataPath, Fault::silence()),
         0,
         true,
         {prepared, failedWithError},
         1,
         0},
        {"execute refused", on("POST", executePath, Fault::withStatus(500)), 10, true,
         calls({prepared, uploaded, executed, failed}, 1), 2, 1},
        {"execute unanswered", on("POST", executePath, Fault::silence()), 10, true,
         calls({prepared, uploaded, executed, failedWithError}, 1), 2, 1},
        {"the light never comes back", [](FaultScript&) {}, 10, false, calls({prepared, uploaded, executed, failed}, 1),
         2, 1},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<UpdateRig> rig =
            start({.chunkSize = 8192, .retryCount = c.retryCount}, QString::fromUtf8(c.name).replace(u' ', u'-'));
        c.faults(rig->simulated->faults());
        const Clock::TimePoint began = m_rig.services().clock.now();

        ASSERT_TRUE(rig->updater->requestPrepareFirmwareUpdate(image(*rig, 10000, newBuild(*rig))));
        if (c.comesBack) {
            ASSERT_TRUE(m_rig.advanceUntil([&rig] { return rig->delegate->ended(); }));
        } else {
            ASSERT_TRUE(m_rig.advanceUntil([&rig] { return rig->delegate->calls.contains(executed); }));
            ASSERT_TRUE(m_rig.advanceUntil([&rig] { return rig->delegate->ended(); }));
            // Not before the restart wait had passed.
            EXPECT_GE(m_rig.services().clock.now() - began, FirmwareUpdater::restartTimeout);
        }

        EXPECT_EQ(rig->simulated->requestsTo("PUT", dataPath).size(), c.dataRequests);
        EXPECT_EQ(rig->simulated->requestsTo("POST", executePath).size(), c.executeRequests);
        // The light initialises once more in the check that follows, and a fault still in the
        // script must not interfere with it.
        rig->simulated->faults().clear();
        // Compares with the table's own list both before and after the light's return.
        expectEnded(*rig, c.calls);
    }
}

TEST_F(FirmwareFlowTest, AFailedPieceIsSentAgainUntilTheLightTakesIt)
{
    // One failure lies well within the three allowed retries; three use them up exactly, and the
    // fourth attempt still has to succeed.
    for (const int failures : {1, 3}) {
        SCOPED_TRACE(testing::Message() << failures << " failures");
        std::unique_ptr<UpdateRig> rig =
            start({.chunkSize = 4096, .retryCount = 3}, QStringLiteral("SN-R%1").arg(failures));
        // The second piece (the light's third request from here: prepare, piece 0, piece 1) fails with a 500, then
        // with 204s, which count as failures too.
        const int pieceOne = static_cast<int>(rig->simulated->requests().size()) + 3;
        for (int n = 0; n < failures; ++n) {
            // Resends follow one another directly, so the failures fall on consecutive request
            // numbers: with 5 requests before the update and 3 failures, these are the 8th, 9th
            // and 10th.
            rig->simulated->faults().add(RequestMatch::nth(pieceOne + n), Fault::withStatus(n == 0 ? 500 : 204));
        }
        LogCapture capture;

        ASSERT_TRUE(rig->updater->requestPrepareFirmwareUpdate(image(*rig, 10000, newBuild(*rig))));
        ASSERT_TRUE(m_rig.advanceUntil([&rig] { return rig->delegate->calls.contains(executed); }));
        comeBack(*rig);
        ASSERT_TRUE(m_rig.advanceUntil([&rig] { return rig->delegate->ended(); }));

        // Failed attempts add no report. The three pieces give two sent reports whether one
        // attempt failed or three.
        EXPECT_EQ(rig->delegate->calls, calls({prepared, uploaded, executed, succeeded}, 2));
        QStringList offsets = {QStringLiteral("0")};
        // The failed attempts plus the one that is accepted: for 3 failures 4096 appears four
        // times, between a single 0 and a single 8192.
        offsets += QStringList(failures + 1, QStringLiteral("4096"));
        offsets += QStringLiteral("8192");
        EXPECT_EQ(dataOffsets(*rig->simulated), offsets);
        // The count is still there after the update has succeeded; it is not cleared at the end.
        EXPECT_EQ(rig->updater->firmwareUploadRetries(), failures);
        EXPECT_EQ(capture.count(QStringLiteral("got http error while sending firmware data request 1 to device")),
                  failures);
        // The message carries a running number, so the last one appears exactly once, while the
        // error line above comes once per failure.
        EXPECT_EQ(
            capture.count(QStringLiteral("will retry to upload the firmware request 1 for the %1 time").arg(failures)),
            1);
    }
}

TEST_F(FirmwareFlowTest, EachUpdateStartsWithTheFullRetryBudget)
{
    std::unique_ptr<UpdateRig> rig = start({.chunkSize = 4096, .retryCount = 2});
    FaultScript& faults = rig->simulated->faults();
    // A budget of two allows three attempts, so three refusals are just enough to end this update.
    // They are also used up by it, leaving the second update only the faults added for it.
    faults.add(RequestMatch::to("PUT", dataPath), Fault::withStatus(500), 3);
    ASSERT_TRUE(rig->updater->requestPrepareFirmwareUpdate(image(*rig, 5000, newBuild(*rig))));
    ASSERT_TRUE(m_rig.advanceUntil([&rig] { return rig->delegate->ended(); }));
    ASSERT_EQ(rig->delegate->calls, calls({prepared, failed}));

    // Two failures again: within a fresh budget of two, though the first update used it up.
    rig->delegate->calls.clear();
    // The third attempt is the first to be accepted. Had any of the earlier retries still counted,
    // the update would end in failed here.
    faults.add(RequestMatch::to("PUT", dataPath), Fault::withStatus(500), 2);
    ASSERT_TRUE(rig->updater->requestPrepareFirmwareUpdate(image(*rig, 5000, newBuild(*rig))));
    ASSERT_TRUE(m_rig.advanceUntil([&rig] { return rig->delegate->calls.contains(executed); }));
    comeBack(*rig);
    ASSERT_TRUE(m_rig.advanceUntil([&rig] { return rig->delegate->ended(); }));
    // 5000 bytes in pieces of 4096 make two pieces, hence one sent report.
    EXPECT_EQ(rig->delegate->calls, calls({prepared, uploaded, executed, succeeded}, 1));
}

TEST_F(FirmwareFlowTest, ThePauseBeforeAResendLeavesTheMainThreadFree)
{
    std::unique_ptr<UpdateRig> rig = start({.chunkSize = 4096, .retryCount = 1});
    rig->simulated->faults().add(RequestMatch::to("PUT", dataPath), Fault::withStatus(500));
    const auto pieces = m_rig.recordArrivals(*rig->simulated, "PUT", dataPath);

    // The image fits into a single piece, so the two arrivals awaited below can only be the first
    // attempt and its resend.
    ASSERT_TRUE(rig->updater->requestPrepareFirmwareUpdate(image(*rig, 1000, newBuild(*rig))));
    // The resend waits on a timer of the clock, which never holds up the event loop.
    ASSERT_TRUE(m_rig.advanceUntil([&pieces] { return pieces->size() == 2; }));
    // A lower bound only, as the time for the refusal to come back is added to the pause.
    EXPECT_GE((*pieces)[1] - (*pieces)[0], FirmwareUpdater::retryPause);
}

// The light's return --------------------------------------------------------------------------------------------

TEST_F(FirmwareFlowTest, SuccessIsJudgedAgainstTheImageThatWasSent)
{
    // The class ships one build, the user picked an image of another.
    const QString shipped = QStringLiteral("Firmware_FlowTest");
    TestFirmwareImage::write(TestFirmwareImage::shippedFolder() + QStringLiteral("/%1.bin").arg(shipped),
                             TestFirmwareImage::make(3000, {1, 0, 0}, 9));
    // Must be in place before start builds the light, so that its display version comes from the
    // shipped file written above.
    m_rig.services().services.firmwareVersionReader = FirmwareUpdater::shippedVersionReader();
    std::unique_ptr<UpdateRig> rig = start({.firmwareFileName = shipped});
    EXPECT_EQ(rig->light->firmwareDisplayVersion(), QStringLiteral("1.0.0 (9)"));
    // The shipped image has build 9 and is what the updater would offer, while the light is sent
    // another build below.
    ASSERT_EQ(rig->updater->latestFirmwareUpdate()->buildNumber(), 9);
    // Asking again for the same light gives the same updater, so an update in progress is not lost
    // to a second one.
    EXPECT_EQ(&FirmwareUpdater::forLight(*rig->light), rig->updater);
    const quint16 picked = newBuild(*rig);

    ASSERT_TRUE(rig->updater->requestPrepareFirmwareUpdate(image(*rig, 3000, picked)));
    ASSERT_TRUE(m_rig.advanceUntil([&rig] { return rig->delegate->calls.contains(executed); }));
    comeBack(*rig);
    ASSERT_TRUE(m_rig.advanceUntil([&rig] { return rig->delegate->ended(); }));
    // Were the light's new build held against the shipped 9, its return would not count as a
    // success.
    EXPECT_EQ(rig->delegate->calls.last(), succeeded);
}

TEST_F(FirmwareFlowTest, OnlyThisLightReturningEndsTheWait)
{
    std::unique_ptr<UpdateRig> rig = start();
    ASSERT_TRUE(rig->updater->requestPrepareFirmwareUpdate(image(*rig, 3000, newBuild(*rig))));
    ASSERT_TRUE(m_rig.advanceUntil([&rig] { return rig->delegate->calls.contains(executed); }));
    LogCapture capture;

    // Another light finishing its initialisation meanwhile changes nothing.
    SimulatedLight& other =
        m_rig.simulate(QStringLiteral("Vantor Vell Rix"), QStringLiteral("SN-OTHER"), QStringLiteral("127.0.0.2"));
    // Same model but another serial number, so only its identity tells it apart from the light
    // being updated.
    FirmwareTestLight otherLight(m_rig.management(), LightRig::serviceFor(other, QStringLiteral("Other")), {});
    initialise(otherLight);
    m_rig.settle(4s);
    EXPECT_EQ(capture.count(QStringLiteral("SN-FW-1 did reboot")), 1);
    // The logged reboot does not end the update by itself; the light must also initialise again,
    // which its object has not been told to do yet.
    EXPECT_EQ(rig->delegate->calls.last(), executed);

    // The same light as a new object (as when it is attached again) ends it.
    FirmwareTestLight again(m_rig.management(), LightRig::serviceFor(*rig->simulated, QStringLiteral("Again")), {});
    // Waits for the restart so that the new object meets the light with its new firmware.
    ASSERT_TRUE(m_rig.advanceUntil([&rig] { return rig->restarts > 0; }));
    initialise(again);
    ASSERT_TRUE(m_rig.advanceUntil([&rig] { return rig->delegate->ended(); }));
    EXPECT_EQ(rig->delegate->calls.last(), succeeded);
    // The delegate is handed the object that came back, not the one the update was started with.
    EXPECT_EQ(rig->delegate->returnedLight, &again);
    EXPECT_EQ(rig->delegate->calls.count(succeeded), 1);
}

TEST_F(FirmwareFlowTest, TheLightIsNeitherPolledNorUploadedToWhileTheImageIsSent)
{
    std::unique_ptr<UpdateRig> rig = start({.chunkSize = 4096});
    // The light takes its time over the first piece, while the user changes the brightness.
    rig->simulated->faults().add(RequestMatch::to("PUT", dataPath), Fault::stall(5s));
    ASSERT_TRUE(rig->updater->requestPrepareFirmwareUpdate(image(*rig, 10000, newBuild(*rig))));
    // Picks a value on the other side of 50, so the edit is a real change whatever brightness the
    // light has, and there is something to hold back.
    rig->light->setBrightness(rig->light->currentLightValues()->brightness() > 50 ? 20 : 80);
    // Leaves out the requests of the initialisation, which went to other paths.
    const qsizetype before = rig->simulated->requests().size();

    // The manager's ticks go on while the light stalls over the first piece (within the request's timeout).
    const Clock::TimePoint stalling = m_rig.services().clock.now() + 4s;
    m_rig.tickUntil(*rig->light, [this, stalling] { return m_rig.services().clock.now() >= stalling; });
    EXPECT_TRUE(rig->light->isSendingFirmware());
    const QList<RecordedRequest> during = rig->simulated->requests().mid(before);
    for (const RecordedRequest& request : during) {
        // A poll or a brightness upload would go to the lights path and fail here.
        EXPECT_TRUE(request.path.startsWith(QStringLiteral("/velbrin/firmware-update/"))) << request.path.toStdString();
    }

    // Once the image is all sent, the edit goes out.
    ASSERT_TRUE(m_rig.advanceUntil([&rig] { return rig->delegate->calls.contains(executed); }));
    // The edit was held back and not dropped: it goes out with the ticks that follow the upload.
    EXPECT_TRUE(
        m_rig.tickUntil(*rig->light, [&rig] { return !rig->simulated->requestsTo("PUT", lightsPath).isEmpty(); }));
}

TEST_F(FirmwareFlowTest, ADelegateThatStopsTheUploadEndsTheUpdate)
{
    std::unique_ptr<UpdateRig> rig = start({.chunkSize = 4096});
    // Pieces count from 0, so the first is sent and the delegate stops the update before the
    // second.
    rig->delegate->refusePiece = 1;
    ASSERT_TRUE(rig->updater->requestPrepareFirmwareUpdate(image(*rig, 10000, newBuild(*rig))));
    ASSERT_TRUE(m_rig.advanceUntil([&rig] { return rig->delegate->calls.contains(sent); }));
    // Gives a second piece time to arrive, so the single offset below shows that none was sent.
    m_rig.settle(4s);
    EXPECT_EQ(dataOffsets(*rig->simulated), QStringList{QStringLiteral("0")});
    // A stop by the delegate brings no failure report; the calls simply end after the first piece.
    expectEnded(*rig, calls({prepared, sent}));
}

TEST_F(FirmwareFlowTest, ARequestNumberOutsideTheListOnlyLogs)
{
    std::unique_ptr<UpdateRig> rig = start();
    // Kept by the test and not handed to the updater, so there is no update under way when the
    // requests are made.
    std::unique_ptr<FirmwareUpdate> update = image(*rig, 5000, 1);
    const FirmwareUpdater::Requests requests = update->buildRequests(*rig->light->baseURL());
    const qsizetype before = rig->simulated->requests().size();
    LogCapture capture;
    // The 5000 bytes make two requests, numbered 0 and 1. 2 is the first number past the end, 3
    // lies further out and -1 before the beginning.
    for (const int number : {2, 3, -1}) {
        rig->updater->requestUploadFirmwareData(requests, number);
    }
    // Without the wait, a request sent by mistake might not have reached the light when the counts
    // are compared.
    m_rig.settle(4s);
    EXPECT_EQ(rig->simulated->requests().size(), before);
    EXPECT_EQ(capture.count(QStringLiteral("wrong number for request 2 (only 2 available)")), 1);
    EXPECT_EQ(capture.count(QStringLiteral("wrong number for request -1 (only 2 available)")), 1);
    EXPECT_TRUE(rig->delegate->calls.isEmpty());
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
