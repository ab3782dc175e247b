#include "devices/firmware/FirmwareUpdate.h"
#include "devices/firmware/FirmwareUpdater.h"
#include "tests/devices/firmware/RecordingFirmwareDelegate.h"
#include "tests/devices/firmware/TestFirmwareImage.h"
#include "tests/devices/usb/FakeHidUsbBrowser.h"
#include "tests/devices/usb/UsbSimulatedLight.h"
#include "tests/support/LogCapture.h"
#include "tests/support/lightrig/LightRigFixtures.h"
#include "usb/browser/USBDeviceBrowser.h"
#include "usb/hid/USBDevice.h"

#include <QTemporaryDir>
#include <QUrlQuery>

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;

const QString dataPath = QStringLiteral("/velbrin/firmware-update/data");

// A firmware update of a light attached by USB, through the manager: the light leaves the bus when it restarts
// and comes back as a new device, for which the manager makes a new light object.
class FirmwareUSBTest : public DeviceManagerFixture {
protected:
    void SetUp() override
    {
        m_hid = &watchFakeHidDevices(m_rig);
        ASSERT_TRUE(m_images.isValid());
        FakeHidDevice::Identity identity;
        identity.locationId = 0x01100000;
        identity.maxInputReportSize = 64;
        m_simulated = std::make_unique<UsbSimulatedLight>(*m_hid, QStringLiteral("Vantor Vell Rix"),
                                                          QStringLiteral("SN-USB-FW"), identity);
    }

    void TearDown() override
    {
        m_rig.releaseManager();
        m_simulated.reset();
        DeviceManagerFixture::TearDown();
    }

    LightDevice* found() const { return m_rig.manager().foundDevice(USBDevice(m_simulated->device())); }

    bool initialised() const
    {
        LightDevice* device = found();
        return device != nullptr && !device->initializing() && device->currentAccessoryInfo() != nullptr;
    }

    std::unique_ptr<FirmwareUpdate> image(qsizetype size, quint16 build, int chunkSize)
    {
        const QString path = m_images.filePath(QStringLiteral("usb.bin"));
        TestFirmwareImage::write(path, TestFirmwareImage::make(size, {3, 0, 1}, build));
        return FirmwareUpdate::load(path, chunkSize).take();
    }

    QTemporaryDir m_images;
    FakeHidBrowser* m_hid = nullptr;
    std::unique_ptr<UsbSimulatedLight> m_simulated;
};

TEST_F(FirmwareUSBTest, TheImageGoesInPiecesOf4096AndTheLightComesBackAsANewObjectWithTheNewBuild)
{
    m_simulated->plug();
    m_rig.manager().start();
    ASSERT_TRUE(m_rig.advanceUntil([this] { return initialised(); }));
    QPointer<LightDevice> light = found();
    ASSERT_EQ(light->firmwareUpdateChunkSize(), 4096);
    FirmwareUpdater& updater = FirmwareUpdater::forLight(*light);
    RecordingFirmwareDelegate delegate(*light, updater);
    const auto build = static_cast<quint16>(light->currentAccessoryInfo()->firmwareBuildNumber() + 7);
    constexpr qsizetype imageSize = 10000;
    LogCapture capture;

    ASSERT_TRUE(updater.requestPrepareFirmwareUpdate(image(imageSize, build, light->firmwareUpdateChunkSize())));
    ASSERT_TRUE(m_rig.advanceUntil([&delegate] { return delegate.ended(); }, 20s));

    EXPECT_EQ(delegate.calls,
              QStringList({QStringLiteral("firmwareUpdatePrepared"), QStringLiteral("firmwareDataRequestSent"),
                           QStringLiteral("firmwareDataRequestSent"), QStringLiteral("firmwareDataUploaded"),
                           QStringLiteral("firmwareUpdateDidExecute"), QStringLiteral("firmwareUpdateSucceeded")}));
    QStringList offsets;
    for (const RecordedRequest& request : m_simulated->requestsTo("PUT", dataPath)) {
        offsets.append(QUrlQuery(request.query).queryItemValue(QStringLiteral("offset")));
    }
    EXPECT_EQ(offsets, QStringList({QStringLiteral("0"), QStringLiteral("4096"), QStringLiteral("8192")}));
    EXPECT_EQ(m_simulated->api().firmware().image(), TestFirmwareImage::make(imageSize, {3, 0, 1}, build));
    EXPECT_EQ(m_simulated->restarts(), 1);

    // The light that came back is the manager's new object for the new device; the old one goes once the update
    // has ended.
    ASSERT_NE(delegate.returnedLight, nullptr);
    EXPECT_EQ(delegate.returnedLight.data(), found());
    EXPECT_NE(delegate.returnedLight.data(), light.data());
    EXPECT_EQ(delegate.returnedLight->currentAccessoryInfo()->firmwareBuildNumber(), build);
    EXPECT_EQ(m_rig.manager().devices(), QList<LightDevice*>{delegate.returnedLight.data()});
    EXPECT_TRUE(m_rig.advanceUntil([&light] { return light.isNull(); }));
    EXPECT_EQ(capture.count(QStringLiteral("did send firmware data request 002 of 003 to device")), 1);
}

// The light may restart before its reply to the execute request is read: the device leaves the bus, the reply is
// lost with it, and the light object must still be there to see the light come back.
TEST_F(FirmwareUSBTest, ALightThatLeavesBeforeTheExecuteReplyIsStillSeenComingBack)
{
    m_simulated->setLeavesBeforeExecuteReply(true);
    m_simulated->plug();
    m_rig.manager().start();
    ASSERT_TRUE(m_rig.advanceUntil([this] { return initialised(); }));
    QPointer<LightDevice> light = found();
    FirmwareUpdater& updater = FirmwareUpdater::forLight(*light);
    RecordingFirmwareDelegate delegate(*light, updater);
    const auto build = static_cast<quint16>(light->currentAccessoryInfo()->firmwareBuildNumber() + 7);

    ASSERT_TRUE(updater.requestPrepareFirmwareUpdate(image(5000, build, light->firmwareUpdateChunkSize())));
    // The updater belongs to the light: released with it, it could never report the light's return. (The return
    // may follow the restart within one turn of the event loop, so the light's life is judged by that report.)
    ASSERT_TRUE(m_rig.advanceUntil([&delegate] { return delegate.ended(); }))
        << "the light was released with its updater";

    EXPECT_EQ(m_simulated->restarts(), 1);
    EXPECT_EQ(delegate.calls.last(), QStringLiteral("firmwareUpdateSucceeded"));
    EXPECT_FALSE(delegate.calls.contains(QStringLiteral("firmwareUpdateDidExecute"))) << "no reply came";
    ASSERT_NE(delegate.returnedLight, nullptr);
    EXPECT_EQ(delegate.returnedLight->currentAccessoryInfo()->firmwareBuildNumber(), build);
    EXPECT_TRUE(m_rig.advanceUntil([&light] { return light.isNull(); }));
}

TEST_F(FirmwareUSBTest, ARefusedPieceEndsTheUpdateAtOnceWithoutAResend)
{
    m_simulated->plug();
    m_rig.manager().start();
    ASSERT_TRUE(m_rig.advanceUntil([this] { return initialised(); }));
    LightDevice* light = found();
    FirmwareUpdater& updater = FirmwareUpdater::forLight(*light);
    RecordingFirmwareDelegate delegate(*light, updater);

    m_simulated->api().setForbidden(dataPath, true);
    ASSERT_TRUE(updater.requestPrepareFirmwareUpdate(image(10000, 999, 4096)));
    ASSERT_TRUE(m_rig.advanceUntil([&delegate] { return delegate.ended(); }, 20s));
    EXPECT_EQ(delegate.calls.last(), QStringLiteral("firmwareUpdateFailed"));
    EXPECT_EQ(m_simulated->requestsTo("PUT", dataPath).size(), 1) << "no resend over USB";
    EXPECT_EQ(updater.firmwareUpdate(), nullptr);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
