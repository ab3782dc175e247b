/*
 * Checks the step logic of a firmware update in two ways: as a plain transition function, and as
 * an object that drives a light object against a simulated light. The fixture makes both lights
 * and writes the image files; a test then begins the steps and advances the rig until a wanted
 * step is reached. Order matters in the full run: the signal watchers are connected before the
 * update begins, and the light's return is played after its restart has been counted.
 */
#include "ui/firmware/FirmwareUpdateSteps.h"

#include "devices/firmware/FirmwareUpdate.h"
#include "devices/firmware/FirmwareUpdater.h"
#include "devices/light/LightDevice.h"
#include "foundation/accessoryinfo/AccessoryInfo.h"
#include "tests/devices/firmware/FirmwareTestLight.h"
#include "tests/devices/firmware/TestFirmwareImage.h"
#include "tests/support/QStringPrinting.h"
#include "tests/support/lightrig/LightRigFixtures.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;
using Step = FirmwareUpdateSteps::Step;
using Event = FirmwareUpdateSteps::Event;

const QString preparePath = QStringLiteral("/velbrin/firmware-update/prepare");
const QString executePath = QStringLiteral("/velbrin/firmware-update/execute");

// Every event in every step: the update only moves forward, fails from any step before its end, and ends there.
TEST(FirmwareUpdateStepsTableTest, EveryEventInEveryStep)
{
    const std::optional<Step> stays;
    const Event events[] = {Event::begin,     Event::prepared, Event::uploaded,
                            Event::succeeded, Event::failed,   Event::lightGone};
    // A cell is the row's step met by the column's event: in uploading, uploaded (index 2) gives
    // restarting. In confirm, a light that goes leaves the step as it is, while a failure still
    // ends the update. Cells left out of a row become empty optionals and so read as "stays"; a
    // new event needs a place in the list above and in each row.
    const struct {
        Step step;
        // In the order of the events above.
        std::optional<Step> next[6];
    } table[] = {
        {Step::confirm, {Step::preparing, stays, stays, stays, Step::failed, stays}},
        {Step::preparing, {stays, Step::uploading, stays, stays, Step::failed, Step::failed}},
        {Step::uploading, {stays, stays, Step::restarting, stays, Step::failed, Step::failed}},
        {Step::restarting, {stays, stays, stays, Step::success, Step::failed, Step::failed}},
        {Step::success, {stays, stays, stays, stays, stays, stays}},
        {Step::failed, {stays, stays, stays, stays, stays, stays}},
    };
    for (const auto& row : table) {
        for (size_t index = 0; index < std::size(events); ++index) {
            SCOPED_TRACE(testing::Message() << "step " << static_cast<int>(row.step) << ", event " << index);
            EXPECT_EQ(FirmwareUpdateSteps::next(row.step, events[index]), row.next[index]);
        }
    }
}

// The steps over a simulated light, with no sheet: they drive the light's updater from the prepare request to the
// light's return with the new build.
class FirmwareUpdateStepsTest : public LightTestFixture {
protected:
    void SetUp() override
    {
        LightTestFixture::SetUp();
        ASSERT_TRUE(m_images.isValid());
        m_simulated = &m_rig.simulate(QStringLiteral("Vantor Vell Rix"), QStringLiteral("SN-STEPS-1"));
        m_simulated->setRestartDuration(20ms);
        QObject::connect(m_simulated, &SimulatedLight::restarted, [this] { ++m_restarts; });
        m_light = std::make_unique<FirmwareTestLight>(m_rig.management(),
                                                      LightRig::serviceFor(*m_simulated, QStringLiteral("SN-STEPS-1")),
                                                      FirmwareTestLight::Constants{});
        m_light->setReachable(true);
        // The light object has to finish initializing before its accessory info can be relied on.
        ASSERT_TRUE(m_rig.advanceUntil([this] { return !m_light->initializing(); }));
        ASSERT_NE(m_light->currentAccessoryInfo(), nullptr);
    }

    // Seven above the build in the simulated light's product, worked out again at each call: 100
    // gives 107. The full run calls it once more after the update, so product() must still give
    // the starting build then.
    quint16 newBuild() const { return static_cast<quint16>(m_simulated->product().firmwareBuildNumber + 7); }

    // Loads with the chunk size of m_light, so it can't be called once that light is reset. The
    // path is the same each time: a later image overwrites the file of the one before. The caller
    // owns the result.
    std::unique_ptr<FirmwareUpdate> image(qsizetype size)
    {
        const QString path = m_images.filePath(QStringLiteral("image.bin"));
        TestFirmwareImage::write(path, TestFirmwareImage::make(size, {3, 0, 1}, newBuild()));
        return FirmwareUpdate::load(path, m_light->firmwareUpdateChunkSize()).take();
    }

    // The steps the update went through, in order.
    static QList<Step> stepsOf(const QSignalSpy& spy)
    {
        QList<Step> steps;
        for (const QList<QVariant>& call : spy) {
            steps.append(call.first().value<Step>());
        }
        return steps;
    }

    QTemporaryDir m_images;
    SimulatedLight* m_simulated = nullptr;
    // Owned by the fixture, so a test can destroy it while steps still refer to it.
    std::unique_ptr<FirmwareTestLight> m_light;
    int m_restarts = 0;
};

TEST_F(FirmwareUpdateStepsTest, DrivesTheLightFromThePrepareRequestToItsReturnWithTheNewBuild)
{
    const qsizetype size = 20000;
    // Rounds up so that a partial last piece counts: a chunk of 8192 would give 28191 / 8192 = 3,
    // and an exact fit such as 5000 gives 24999 / 5000 = 4.
    const int pieces =
        static_cast<int>((size + m_light->firmwareUpdateChunkSize() - 1) / m_light->firmwareUpdateChunkSize());
    ASSERT_GE(pieces, 3);
    FirmwareUpdateSteps steps(*m_light, image(size));
    QSignalSpy moves(&steps, &FirmwareUpdateSteps::stepChanged);
    QList<int> progress;
    // Both signals are needed: the opening value is read as the upload begins, the later ones as
    // it progresses.
    QObject::connect(&steps, &FirmwareUpdateSteps::uploadBegins, [&] { progress.append(steps.uploadProgress()); });
    QObject::connect(&steps, &FirmwareUpdateSteps::uploadProgressed, [&] { progress.append(steps.uploadProgress()); });
    EXPECT_TRUE(m_simulated->requestsTo("PUT", preparePath).isEmpty());

    steps.begin();
    EXPECT_EQ(steps.step(), Step::preparing);
    EXPECT_TRUE(steps.isUnderWay());
    EXPECT_EQ(steps.firmwareUpdate(), nullptr) << "the image went with the prepare request";
    ASSERT_TRUE(m_rig.advanceUntil([&] { return steps.step() == Step::restarting; }));
    ASSERT_TRUE(m_rig.advanceUntil([this] { return m_restarts > 0; })) << "the light did not restart";
    EXPECT_EQ(m_simulated->requestsTo("POST", executePath).size(), 1);
    // SetUp left the light reachable, so it is taken away first; setting it reachable again is
    // then a return.
    m_light->setReachable(false);
    m_light->setReachable(true);
    ASSERT_TRUE(m_rig.advanceUntil([&] { return steps.step() == Step::success; }));

    EXPECT_EQ(stepsOf(moves), (QList<Step>{Step::preparing, Step::uploading, Step::restarting, Step::success}));
    EXPECT_FALSE(steps.isUnderWay());
    EXPECT_EQ(steps.updatedName(), m_light->name());
    EXPECT_EQ(steps.updatedVersion(), m_light->currentAccessoryInfo()->firmwareDisplayVersion());
    EXPECT_TRUE(steps.updatedVersion().contains(QString::number(newBuild()))) << steps.updatedVersion().toStdString();
    // The count opens ahead, goes up with every piece but the last and never past the count of pieces.
    EXPECT_EQ(steps.uploadCount(), pieces);
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.first(), FirmwareUpdateSteps::openingProgress);
    EXPECT_EQ(progress.last(), pieces);
    EXPECT_TRUE(std::ranges::all_of(progress, [pieces](int value) { return value <= pieces; }));
}

TEST_F(FirmwareUpdateStepsTest, ALightObjectThatGoesAwayFailsAnUpdateUnderWayOnly)
{
    // A second light object for the same simulated device, so that destroying it leaves the
    // fixture's own for the started update.
    auto other = std::make_unique<FirmwareTestLight>(m_rig.management(),
                                                     LightRig::serviceFor(*m_simulated, QStringLiteral("SN-STEPS-1")),
                                                     FirmwareTestLight::Constants{});
    FirmwareUpdateSteps unstarted(*other, image(5000));
    other.reset();
    EXPECT_EQ(unstarted.step(), Step::confirm) << "nothing was under way";
    EXPECT_EQ(unstarted.light(), nullptr);

    FirmwareUpdateSteps steps(*m_light, image(5000));
    steps.begin();
    ASSERT_EQ(steps.step(), Step::preparing);
    // The steps learn of the light's end as it is destroyed: the failure is checked without
    // advancing the rig in between.
    m_light.reset();
    EXPECT_EQ(steps.step(), Step::failed);
    EXPECT_FALSE(steps.isUnderWay());
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
