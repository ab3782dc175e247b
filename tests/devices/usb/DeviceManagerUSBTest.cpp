/*
 * Tests how the device manager turns attached USB lights into light objects and lets them go
 * again. Most tests make simulated lights on a fake HID browser, plug them in before or after the
 * manager starts, and advance the rig until the lights are listed. Reports, polling, unplugging
 * and a restart are then judged by the light object, the requests the simulated light recorded and
 * the calls the client recorded. The last two tests hand notifications and devices to the manager
 * directly, with no light plugged in.
 */
#include "devices/manager/DeviceManager.h"

#include "tests/devices/manager/RecordingClient.h"
#include "tests/devices/usb/FakeHidUsbBrowser.h"
#include "tests/devices/usb/UsbSimulatedLight.h"
#include "tests/support/LogCapture.h"
#include "tests/support/lightrig/LightRigFixtures.h"
#include "usb/browser/USBDeviceBrowser.h"
#include "usb/hid/USBDevice.h"

#include <QTest>

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;

const QString lightsPath = QStringLiteral("/velbrin/lights");

FakeHidDevice::Identity identity(quint16 productId, qint32 locationId)
{
    FakeHidDevice::Identity identity;
    identity.productId = productId;
    identity.locationId = locationId;
    // The location is printed in decimal, so 0x01100000 gives "USB Light 17825792". The light's
    // base URL shows the same location in hexadecimal.
    identity.name = QStringLiteral("USB Light %1").arg(locationId);
    return identity;
}

// A device manager whose USB browser watches fake HID devices, and a client that records what it reports.
class DeviceManagerUSBTest : public DeviceManagerFixture {
protected:
    void SetUp() override
    {
        // The fake browser has to be in place before a test starts the manager, and the client
        // before there is anything to report.
        m_hid = &watchFakeHidDevices(m_rig);
        m_rig.manager().addClient(m_client);
    }

    void TearDown() override
    {
        // The manager goes first, while the simulated devices its light objects talk to still
        // exist.
        m_rig.releaseManager();
        m_lights.clear();
        DeviceManagerFixture::TearDown();
    }

    UsbSimulatedLight& light(const char* product, quint16 productId, qint32 locationId, const QString& serial)
    {
        // Held by pointer, so a reference returned earlier stays valid when a further light makes
        // the vector grow.
        m_lights.push_back(std::make_unique<UsbSimulatedLight>(*m_hid, QString::fromLatin1(product), serial,
                                                               identity(productId, locationId)));
        return *m_lights.back();
    }

    LightDevice* found(const UsbSimulatedLight& simulated) const
    {
        // The lookup gets a new USBDevice around the same fake device, so it has to match by the
        // device described and not by the wrapper's address. The result is null while the manager
        // has no light for it.
        return m_rig.manager().foundDevice(USBDevice(simulated.device()));
    }

    bool listed(const UsbSimulatedLight& simulated) const
    {
        // A light can be found before it is ready, so being listed also takes membership in
        // devices() and a finished initialisation.
        LightDevice* device = found(simulated);
        return device != nullptr && m_rig.manager().devices().contains(device) && !device->initializing();
    }

    // Borrowed: it lives only as long as the manager's browser that owns it.
    FakeHidBrowser* m_hid = nullptr;
    RecordingClient m_client{true};
    std::vector<std::unique_ptr<UsbSimulatedLight>> m_lights;
};

TEST_F(DeviceManagerUSBTest, AnAttachedLightInitialisesOverFramedTextAndIsListed)
{
    LogCapture capture;
    UsbSimulatedLight& simulated = light("Vantor Vell Rix", 0x00BC, 0x01100000, QStringLiteral("SN-USB-1"));
    // Plugged in before the manager starts, so this covers a light that is already attached; the
    // reports test below plugs its light in afterwards.
    simulated.plug();
    m_rig.manager().start();
    ASSERT_TRUE(m_rig.advanceUntil([&] { return listed(simulated); }));

    LightDevice* device = found(simulated);
    EXPECT_EQ(device->productClassName(), QStringLiteral("VantorVellRixDevice"));
    EXPECT_TRUE(device->reachable());
    EXPECT_EQ(device->internalName(), QStringLiteral("USB Light 17825792"));
    // The display name the light reports wins over the device's product name.
    EXPECT_EQ(device->name(), QStringLiteral("Vantor Vell Rix"));
    EXPECT_EQ(device->baseURL(), QStringLiteral("http://usb-1100000"));
    EXPECT_EQ(device->currentAccessoryInfo()->serialNumber(), QStringLiteral("SN-USB-1"));
    EXPECT_EQ(device->usbDevice()->responseTimeout(), USBDevice::Seconds(16.0));
    const QList<RecordedRequest> requests = simulated.requests();
    // Later requests may follow, so only a minimum is asked for. It has to be an ASSERT because
    // the next lines index the first three.
    ASSERT_GE(requests.size(), 3);
    EXPECT_EQ(requests[0].path, QStringLiteral("/velbrin/accessory-info"));
    EXPECT_EQ(requests[1].path, QStringLiteral("/velbrin/lights/settings"));
    EXPECT_EQ(requests[2].path, lightsPath);
    EXPECT_EQ(m_client.count(QStringLiteral("deviceDidConnect")), 1);
    EXPECT_EQ(capture.count(QStringLiteral("Connection: USB")), 1);
}

// One product and firmware build, with the way its values are expected to reach the light object:
// `polled` is the opposite of supportsUSBReports().
struct PushCase {
    const char* product;
    quint16 productId;
    int build;
    bool polled;
};

class DeviceManagerUSBReports : public DeviceManagerUSBTest, public ::testing::WithParamInterface<PushCase> {};

// A light that pushes USB reports is left alone by the update tick; the others are polled as over the network.
TEST_P(DeviceManagerUSBReports, PushedReportsReachTheLightAndOnlyOthersArePolled)
{
    const PushCase& c = GetParam();
    // With no interval between polls, the three seconds settled below are enough for a polled
    // light to show further requests.
    m_rig.setDefault(QStringLiteral("lightValuesPollInterval"), 0.0);
    UsbSimulatedLight& simulated = light(c.product, c.productId, 0x02200000, QStringLiteral("SN-USB-2"));
    // Installed before the light is plugged in, so that the accessory info read during
    // initialisation already carries this build.
    simulated.api().state().installFirmware(QStringLiteral("1.0.0"), c.build);
    m_rig.manager().start();
    simulated.plug();
    ASSERT_TRUE(m_rig.advanceUntil([&] { return listed(simulated); }));
    LightDevice* device = found(simulated);
    EXPECT_EQ(device->supportsUSBReports(), !c.polled);

    // Counted after initialisation, whose own GET of the lights must not pass for polling. The
    // comparison below works both ways: more requests if polled, none if not.
    const qsizetype before = simulated.requestsTo("GET", lightsPath).size();
    m_rig.settle(3s);
    EXPECT_EQ(simulated.requestsTo("GET", lightsPath).size() > before, c.polled);

    // The user turns the brightness up on the light itself; it reports the new values in two frames.
    Json values = Json::parse(simulated.api().documentBody(lightsPath).value().toStdString());
    values["lights"][0]["brightness"] = 77;
    const QByteArray json = QByteArray::fromStdString(values.dump());
    // The sum exceeds 57 when the JSON has at least 38 bytes. A shorter body would leave the
    // joining of frames untested.
    ASSERT_GT(json.size() + 20, 64 - 7) << "the report must span frames";
    HttpRequest byHand;
    byHand.method = "PUT";
    byHand.path = lightsPath;
    byHand.body = json;
    // The simulated light takes over the new value before it reports it. Otherwise a poll in the
    // polled cases could bring the old brightness back after the push.
    ASSERT_EQ(simulated.api().handle(byHand).response.status, 200);
    // Forgets the calls made during initialisation, so that the count at the end covers this
    // change alone.
    m_client.clear();
    simulated.push("PUT", lightsPath, json);
    ASSERT_TRUE(m_rig.advanceUntil([&] { return device->currentLightValues()->brightness() == 77; }));
    EXPECT_EQ(device->originalLightValues()->brightness(), 77);
    EXPECT_EQ(m_client.count(QStringLiteral("deviceConfigurationDidChange")), 1);
}

INSTANTIATE_TEST_SUITE_P(Products, DeviceManagerUSBReports,
                         ::testing::Values(PushCase{"Vantor Vell Rix", 0x00BC, 200, false},
                                           PushCase{"Vantor Vell Rix", 0x00BC, 144, true},
                                           PushCase{"Vantor Tavo", 0x00A0, 213, true}),
                         [](const auto& info) {
                             // Test names must be unique and may hold only letters, digits and
                             // underscores. The product id comes out in decimal: 0x00BC with build
                             // 200 gives "pushing_build200_188".
                             return std::string(info.param.polled ? "polled" : "pushing") + "_build" +
                                    std::to_string(info.param.build) + "_" + std::to_string(info.param.productId);
                         });

TEST_F(DeviceManagerUSBTest, UnpluggingRemovesOnlyTheLightAtThatLocation)
{
    // Both lights are the same product, so only location, name and serial number tell them apart.
    UsbSimulatedLight& first = light("Vantor Vell Rix", 0x00BC, 0x01100000, QStringLiteral("SN-A"));
    UsbSimulatedLight& second = light("Vantor Vell Rix", 0x00BC, 0x01200000, QStringLiteral("SN-B"));
    m_rig.manager().start();
    first.plug();
    second.plug();
    ASSERT_TRUE(m_rig.advanceUntil([&] { return listed(first) && listed(second); }));
    // A QPointer turns null when the object is deleted. Leaving the list and being deleted are
    // separate steps, hence the two waits below.
    QPointer<LightDevice> firstDevice = found(first);
    LightDevice* secondDevice = found(second);
    EXPECT_NE(firstDevice.data(), secondDevice);

    first.unplug();
    ASSERT_TRUE(m_rig.advanceUntil([&] { return found(first) == nullptr; }));
    EXPECT_EQ(m_rig.manager().devices(), QList<LightDevice*>{secondDevice});
    EXPECT_EQ(m_client.count(QStringLiteral("deviceDidDisconnect")), 1);
    EXPECT_TRUE(m_rig.advanceUntil([&] { return firstDevice.isNull(); })) << "the removed light is released";
}

TEST_F(DeviceManagerUSBTest, ARestartOfTheBrowserReplacesTheLightsObjectByANewOne)
{
    UsbSimulatedLight& simulated = light("Vantor Tavo", 0x00A0, 0x01100000, QStringLiteral("SN-T"));
    simulated.plug();
    m_rig.manager().start();
    ASSERT_TRUE(m_rig.advanceUntil([&] { return listed(simulated); }));
    QPointer<LightDevice> before = found(simulated);
    EXPECT_EQ(before->productClassName(), QStringLiteral("VantorTavoDevice"));

    m_rig.manager().stop();
    m_rig.manager().start();
    // Both conditions are needed: right after the restart the old object could still satisfy
    // listed() by itself.
    ASSERT_TRUE(m_rig.advanceUntil([&] { return before.isNull() && listed(simulated); }));
    EXPECT_EQ(m_rig.manager().devices().size(), 1);
}

TEST_F(DeviceManagerUSBTest, NotificationsOfOtherObjectsOrNamesChangeNothing)
{
    LogCapture capture;
    m_rig.manager().start();
    // Never plugged in, so a light object found for it at the end could only come from the
    // notifications below.
    UsbSimulatedLight& simulated = light("Vantor Vell Rix", 0x00BC, 0x01100000, QStringLiteral("SN-X"));
    const auto usbDevice = std::make_shared<USBDevice>(simulated.device());
    QObject stranger;
    // Four attempts, each wrong in one way: a strange sender through the notification centre, the
    // same sender in a direct call, the right sender with a number in place of the device, and a
    // name the manager does not handle. Only the last leaves the log line counted below.
    m_rig.services().notificationCenter.post(USBDeviceBrowser::deviceConnected, &stranger,
                                             {{QStringLiteral("device"), QVariant::fromValue(usbDevice)}});
    m_rig.manager().usbDeviceNotification(
        {USBDeviceBrowser::deviceConnected, &stranger, {{QStringLiteral("device"), QVariant::fromValue(usbDevice)}}});
    m_rig.manager().usbDeviceNotification(
        {USBDeviceBrowser::deviceConnected, &m_rig.manager().usbBrowser(), {{QStringLiteral("device"), 5}}});
    m_rig.manager().usbDeviceNotification(
        {QStringLiteral("USBDeviceDataReceived"), &m_rig.manager().usbBrowser(), {{QStringLiteral("id"), 5}}});
    EXPECT_EQ(m_rig.manager().foundDevice(*usbDevice), nullptr);
    EXPECT_EQ(capture.count(QStringLiteral("unhandled notification USBDeviceDataReceived")), 1);
}

TEST_F(DeviceManagerUSBTest, OnlyTheLightProductsOfTheVendorMakeLights)
{
    struct Case {
        quint16 vendorId;
        quint16 productId;
        const char* product; // none: no light
    };
    // The last two rows each differ from the first in a single id, the product or the vendor, so
    // each id is shown to matter by itself.
    const Case cases[] = {
        {0x0FD9, 0x00BC, "VantorVellRixDevice"},
        {0x0FD9, 0x00A0, "VantorTavoDevice"},
        {0x0FD9, 0x00BD, ""},
        {0x0FDA, 0x00BC, ""},
    };
    for (const Case& c : cases) {
        FakeHidDevice::Identity id;
        id.vendorId = c.vendorId;
        id.productId = c.productId;
        const std::unique_ptr<LightDevice> made =
            m_rig.manager().makeUSBDevice(std::make_shared<USBDevice>(std::make_shared<FakeHidDevice>(id)));
        // With no light made, the null QString compares equal to the empty name in the table.
        EXPECT_EQ(made ? made->productClassName() : QString(), QLatin1String(c.product))
            << c.vendorId << ":" << c.productId;
    }
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
