/*
 * Tests the light classes over USB without a device manager: the product table makes the light
 * objects directly around a simulated light's fake HID device. Some tests only give a light the
 * accessory info of a chosen build and ask for its rules, comparing USB with network lights.
 * Others let requests and reports run between the light and the simulated device, up to deleting
 * the light while a reply is outstanding.
 */
#include "devices/light/LightDevice.h"

#include "devices/products/ProductTable.h"
#include "foundation/accessoryinfo/AccessoryInfo.h"
#include "tests/devices/usb/UsbSimulatedLight.h"
#include "tests/support/LogCapture.h"
#include "tests/support/lightrig/LightRigFixtures.h"
#include "usb/connection/USBDeviceConnection.h"
#include "usb/hid/USBDevice.h"

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;

const QString accessoryInfoPath = QStringLiteral("/velbrin/accessory-info");

FakeHidDevice::Identity usbIdentity(quint16 productId, qint32 locationId = 0xAB)
{
    FakeHidDevice::Identity identity;
    identity.productId = productId;
    identity.locationId = locationId;
    identity.name = QStringLiteral("Key Light USB");
    return identity;
}

class LightDeviceUSBTest : public LightTestFixture {
protected:
    void TearDown() override
    {
        // The light objects are locals of the tests and have gone by now, so the simulated devices
        // are no longer in use when they are released.
        m_lights.clear();
        LightTestFixture::TearDown();
    }

    UsbSimulatedLight& simulateUSB(const char* product, quint16 productId, qint32 locationId = 0xAB)
    {
        m_lights.push_back(std::make_unique<UsbSimulatedLight>(
            m_browser, QString::fromLatin1(product), QStringLiteral("SN-U"), usbIdentity(productId, locationId)));
        return *m_lights.back();
    }

    std::unique_ptr<LightDevice> usbLight(DeviceType product, const UsbSimulatedLight& simulated)
    {
        // Each call wraps the same fake device anew, so a test can make several light objects for
        // one simulated light.
        return ProductTable::row(product).makeUSB(m_rig.management(), std::make_shared<USBDevice>(simulated.device()));
    }

    std::unique_ptr<LightDevice> networkLight(DeviceType product, const QString& name)
    {
        // The service has no host or address; it is enough for asking a network light about its
        // rules.
        return ProductTable::row(product).make(m_rig.management(),
                                               NetService(name, QStringLiteral("_vlb._tcp."), QString()));
    }

    // Gives the light the accessory info of a light of its product running the build.
    static void runBuild(LightDevice& light, UsbSimulatedLight& simulated, int build)
    {
        simulated.api().state().installFirmware(QStringLiteral("1.0.0"), build);
        Decoded<AccessoryInfo> info =
            AccessoryInfo::decode(simulated.api().documentBody(accessoryInfoPath).value(), DecodingOptions{});
        // A failed ASSERT leaves only this function, not the test that called it. It also keeps
        // take() from running on a failed decoding.
        ASSERT_TRUE(info) << info.error().toStdString();
        light.applyAccessoryInfo(info.take());
    }

    // Declared before the lights that are built on it, so that it is destroyed after them.
    FakeHidBrowser m_browser;
    std::vector<std::unique_ptr<UsbSimulatedLight>> m_lights;
};

TEST_F(LightDeviceUSBTest, AUSBLightIsNamedAndAddressedByItsDevice)
{
    UsbSimulatedLight& simulated = simulateUSB("Vantor Vell Rix", 0x00BC, 0xAB);
    const auto light = usbLight(DeviceType::Code214, simulated);
    EXPECT_EQ(light->internalName(), QStringLiteral("Key Light USB"));
    EXPECT_EQ(light->name(), QStringLiteral("Key Light USB"));
    // The location in lower-case hexadecimal: 0xAB gives "usb-ab".
    EXPECT_EQ(light->baseURL(), QStringLiteral("http://usb-ab"));
    EXPECT_EQ(light->ipAddress(), std::nullopt);
    EXPECT_EQ(light->deviceType(), DeviceType::Code214);

    // Custom names are looked up by the internal name, which for a USB light is the name of its
    // device. The name is checked on a light made after the setting.
    m_rig.setDefault(QStringLiteral("CustomDeviceNames"),
                     QVariantMap{{QStringLiteral("Key Light USB"), QStringLiteral("Desk")}});
    EXPECT_EQ(usbLight(DeviceType::Code214, simulated)->name(), QStringLiteral("Desk"));
}

// The rules expected of a light with the given build, attached by USB or found on the network.
struct RuleCase {
    const char* name;
    bool usb;
    int build;
    int chunkSize;
    int retryCount;
    bool webSockets;
    bool wifiLED;
    bool usbReports;
};

class VantorVellRixRules : public LightDeviceUSBTest, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(VantorVellRixRules, FollowTheWayTheLightIsAttached)
{
    const RuleCase& c = GetParam();
    // Needed for the network case too, since runBuild() takes the accessory info from the
    // simulated light.
    UsbSimulatedLight& simulated = simulateUSB("Vantor Vell Rix", 0x00BC);
    std::unique_ptr<LightDevice> light = c.usb ? usbLight(DeviceType::Code214, simulated)
                                               : networkLight(DeviceType::Code214, QStringLiteral("Key Light"));
    runBuild(*light, simulated, c.build);
    EXPECT_EQ(light->firmwareUpdateChunkSize(), c.chunkSize);
    EXPECT_EQ(light->firmwareUploadRetryCount(), c.retryCount);
    EXPECT_EQ(light->supportsWebSockets(), c.webSockets);
    EXPECT_EQ(light->supportsWifiLEDSetting(), c.wifiLED);
    EXPECT_EQ(light->supportsUSBReports(), c.usbReports);
    EXPECT_EQ(light->usbResponseTimeout(), USBDevice::Seconds(16.0));
}

// Builds 144 and 145 sit on either side of the first build that reports over USB. The network row
// has a later build and still no USB reports, so the build alone does not decide.
INSTANTIATE_TEST_SUITE_P(Cases, VantorVellRixRules,
                         ::testing::Values(RuleCase{"usbBuild144", true, 144, 4096, 0, false, false, false},
                                           RuleCase{"usbBuild145", true, 145, 4096, 0, false, false, true},
                                           RuleCase{"networkBuild200", false, 200, 8192, 10, true, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LightDeviceUSBTest, TheTavoHasNoWifiIndicatorOverUSBAndWaitsTheBaseTimeout)
{
    UsbSimulatedLight& simulated = simulateUSB("Vantor Tavo", 0x00A0);
    const auto usb = usbLight(DeviceType::Code210, simulated);
    const auto network = networkLight(DeviceType::Code210, QStringLiteral("Tavo"));
    // Both lights get the same build, so a difference between them can only come from the way they
    // are attached.
    runBuild(*usb, simulated, 213);
    runBuild(*network, simulated, 213);
    EXPECT_FALSE(usb->supportsWifiLEDSetting());
    EXPECT_TRUE(network->supportsWifiLEDSetting());
    EXPECT_EQ(usb->deviceType(), DeviceType::Code210);

    // The class's timeout reaches the device with the light's first request, before anything is sent.
    EXPECT_EQ(usb->usbConnection(), nullptr);
    // Called for its effect: the USB connection does not exist until it is first asked for.
    usb->deviceConnection();
    ASSERT_NE(usb->usbConnection(), nullptr);
    // Half the 16 seconds that the Vantor Vell Rix sets for itself.
    EXPECT_EQ(usb->usbDevice()->responseTimeout(), USBDevice::Seconds(8.0));
    EXPECT_EQ(usb->deviceConnection(), usb->usbConnection()) << "the connection is made once";
}

TEST_F(LightDeviceUSBTest, ReportsArePushedDocumentsAndUnknownOnesAreLogged)
{
    LogCapture capture;
    UsbSimulatedLight& simulated = simulateUSB("Vantor Vell Rix", 0x00BC);
    // Build 200 is past 145, from which this product takes reports over USB.
    simulated.api().state().installFirmware(QStringLiteral("1.0.0"), 200);
    const auto light = usbLight(DeviceType::Code214, simulated);
    // No manager runs here, so the test itself declares the light reachable and then waits for its
    // initialisation.
    light->setReachable(true);
    ASSERT_TRUE(m_rig.advanceUntil([&] { return !light->initializing(); }));
    ASSERT_NE(light->currentAccessoryInfo(), nullptr);

    // Sent ahead of the renaming: once the new name shows, this earlier report has been dealt with
    // as well and the log can be counted.
    simulated.push("PUT", QStringLiteral("/velbrin/identify"), "{}");
    // Edits the raw JSON by putting "Pushed " in front of the current display name. If the text
    // were not found, the document would stay as it is and the wait below would fail.
    const QByteArray renamed = simulated.api()
                                   .documentBody(accessoryInfoPath)
                                   .value()
                                   .replace("\"displayName\":\"", "\"displayName\":\"Pushed ");
    simulated.push("PUT", accessoryInfoPath, renamed);
    ASSERT_TRUE(m_rig.advanceUntil([&] { return light->name().startsWith(QStringLiteral("Pushed ")); }));
    EXPECT_EQ(capture.count(QStringLiteral("unhandled USB report /velbrin/identify received")), 1);
}

TEST_F(LightDeviceUSBTest, ALightGoingAwayWithARequestUnansweredEndsAtOnce)
{
    UsbSimulatedLight& simulated = simulateUSB("Vantor Vell Rix", 0x00BC);
    auto light = usbLight(DeviceType::Code214, simulated);
    // Nobody reads the device: the light's first request stays unanswered.
    simulated.device()->setReplyScript({});
    bool completed = false;
    light->requestGetAccessoryInfo([&completed](bool) { completed = true; });
    // Gives the request time to reach the exchange thread, so that the light is deleted in the
    // middle of a wait.
    m_rig.settle(2s);
    // Returns at once although the exchange thread waits for the reply: the wait ends with the connection.
    light.reset();
    // Time for a late completion to arrive. The callback is dropped with the light and is not
    // called with false either.
    m_rig.settle(10s);
    EXPECT_FALSE(completed);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
