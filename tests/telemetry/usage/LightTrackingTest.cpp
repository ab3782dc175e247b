/*
 * Checks what usage tracking reads from a light: its identity, the event sent when it is
 * initialized, and the turning of doubles into whole numbers. Lights come from a made-up network
 * service or a fake USB device and are then given accessory info decoded from JSON. Both the
 * device type and that info must be there before tracking gives a result, so the tests set them
 * first and then leave out one at a time. The event builds on the identity, so a light without one
 * has no event either.
 */
#include "telemetry/usage/LightTracking.h"

#include "devices/products/DeviceFactory.h"
#include "tests/support/LightRecords.h"
#include "tests/support/LogCapture.h"
#include "tests/support/fakehid/FakeHidDevice.h"
#include "tests/support/lightrig/LightRigFixtures.h"
#include "usb/hid/USBDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
namespace LUMIDOCK_UNITY_ID {

// The accessory info a light reports, with the given Wi-Fi record (none: no record).
std::unique_ptr<AccessoryInfo> accessoryInfo(const QString& serialNumber, std::optional<Json> wifi)
{
    Json json = {{"productName", "Light"},
                 {"hardwareBoardType", 53},
                 {"firmwareBuildNumber", 218},
                 {"firmwareVersion", "1.0.3"},
                 {"serialNumber", JsonCoding::toStdString(serialNumber)},
                 {"displayName", "Light"},
                 {"features", Json::array()}};
    // The key is left out altogether when there is no record, so the decoder meets a light that
    // does not mention Wi-Fi rather than one with an empty record.
    if (wifi) {
        json["wifi-info"] = *wifi;
    }
    Decoded<AccessoryInfo> decoded = AccessoryInfo::fromJson(json);
    // EXPECT rather than ASSERT, because ASSERT can only be used in a function that returns void.
    EXPECT_TRUE(decoded) << decoded.error().toStdString();
    return decoded.take();
}

class LightTrackingTest : public ManagerTestFixture {
protected:
    // A light found on the network with the device type code in its TXT record.
    NetService service(int deviceType) const
    {
        NetService found(QStringLiteral("Light"), QStringLiteral("_vlb._tcp."), QStringLiteral("local."));
        found.setHostName(QStringLiteral("127.0.0.1"));
        found.setPort(9123);
        found.setTxtRecordData(LightRig::txtRecord({{QStringLiteral("dt"), QString::number(deviceType)}}));
        return found;
    }
};

TEST_F(LightTrackingTest, EveryProductReportsItsMakerNameCodeAndSerialNumber)
{
    // Two products may share a model name, as Code57 and Code70 do with \"Strano\", so the numeric
    // type code is compared as well.
    const struct {
        DeviceType type;
        const char* manufacturer;
        const char* model;
    } cases[] = {
        {DeviceType::Code53, "Velbrin", "Vantor"},       {DeviceType::Code54, "Oru", "Oru Strano"},
        {DeviceType::Code57, "Velbrin", "Strano"},       {DeviceType::Code200, "Velbrin", "Vantor Vell"},
        {DeviceType::Code201, "Velbrin", "Halvo"},       {DeviceType::Code202, "Velbrin", "Vantor Kesh"},
        {DeviceType::Code70, "Velbrin", "Strano"},       {DeviceType::Code204, "Velbrin", "Halvo Vell"},
        {DeviceType::Code205, "Velbrin", "Vantor Rix"},  {DeviceType::Code206, "Velbrin", "Strano Quen"},
        {DeviceType::Code210, "Velbrin", "Vantor Tavo"}, {DeviceType::Code214, "Velbrin", "Vantor Vell Rix"},
    };
    // Ties the table to the list of known types: a type added there without a row here fails at
    // once instead of going unchecked.
    ASSERT_EQ(std::size(cases), allDeviceTypes.size());
    for (const auto& c : cases) {
        SCOPED_TRACE(rawValue(c.type));
        const std::unique_ptr<LightDevice> light = DeviceFactory::device(service(rawValue(c.type)), m_rig.management());
        ASSERT_TRUE(light);
        // The serial number is made from the type code, such as SN-53, so a value carried over
        // from another row would show.
        light->setCurrentAccessoryInfo(accessoryInfo(QStringLiteral("SN-%1").arg(rawValue(c.type)), std::nullopt),
                                       wholeRecordKey());
        EXPECT_EQ(LightTracking::trackingDeviceInfo(*light),
                  (DeviceBaseInfo{QLatin1String(c.manufacturer), QLatin1String(c.model), rawValue(c.type),
                                  QStringLiteral("SN-%1").arg(rawValue(c.type))}));
    }
}

TEST_F(LightTrackingTest, ALightThatCannotSayWhoItIsGivesNoEventAndTheLogSaysWhy)
{
    LogCapture log;
    // Known type, no accessory info yet.
    const std::unique_ptr<LightDevice> unread = DeviceFactory::device(service(53), m_rig.management());
    // Accessory info, no type.
    NetService untyped = service(53);
    // Empty TXT data takes away the \"dt\" entry, the place the type code was given.
    untyped.setTxtRecordData({});
    TestLight typeless(m_rig.management(), untyped);
    typeless.setCurrentAccessoryInfo(accessoryInfo(QStringLiteral("SN-X"), std::nullopt), wholeRecordKey());

    // The casts give both pointers the one type an initializer list needs: one starts as a
    // LightDevice pointer, the other as a TestLight pointer.
    for (const LightDevice* light :
         {static_cast<const LightDevice*>(unread.get()), static_cast<const LightDevice*>(&typeless)}) {
        EXPECT_FALSE(LightTracking::trackingDeviceInfo(*light));
        EXPECT_FALSE(LightTracking::trackingDeviceInitializedEvent(*light));
    }
    // Two lights are each asked twice, once directly and once through the event, which needs the
    // same base info: 2 x 2 = 4 lines. The event's own line comes once per light, so 2.
    EXPECT_EQ(log.count(QStringLiteral("could not create device-base-info for device")), 4);
    EXPECT_EQ(log.count(QStringLiteral("could not create initialized-device-info for device")), 2);
}

TEST_F(LightTrackingTest, TheInitializedEventReadsTheWifiRecordAndRoundsTheMaximumBrightness)
{
    // Missing numbers read as 0 one by one: without a frequency the signal strength of -48 is
    // still reported. Brightness goes to the nearest whole, halves upwards: 99.5 gives 100, 99.4
    // gives 99 and 42.5 gives 43.
    const struct {
        const char* name;
        std::optional<Json> wifi;
        double maximumBrightness;
        qint64 frequency;
        qint64 rssi;
        qint64 maximum;
    } cases[] = {
        {"full record", Json{{"ssid", "home"}, {"frequencyMHz", 5180}, {"rssi", -61}}, 100.0, 5180, -61, 100},
        {"no frequency", Json{{"rssi", -48}}, 99.5, 0, -48, 100},
        {"no record", std::nullopt, 99.4, 0, 0, 99},
        {"power supply limit", std::nullopt, 42.5, 0, 0, 43},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestLight::Capabilities capabilities;
        capabilities.maximumBrightness = c.maximumBrightness;
        TestLight light(m_rig.management(), service(205), capabilities);
        light.setCurrentAccessoryInfo(accessoryInfo(QStringLiteral("SN-7"), c.wifi), wholeRecordKey());

        const std::optional<DeviceInitializedEvent> event = LightTracking::trackingDeviceInitializedEvent(light);
        // Stops before the event is dereferenced; the checks below need a value.
        ASSERT_TRUE(event);
        EXPECT_EQ(event->baseInfo.productUUID, QStringLiteral("SN-7"));
        EXPECT_EQ(event->firmwareVersion, QStringLiteral("1.0.3"));
        EXPECT_EQ(event->firmwareBuildNumber, 218);
        EXPECT_EQ(event->wifiFrequency, c.frequency);
        EXPECT_EQ(event->wifiRSSI, c.rssi);
        EXPECT_FALSE(event->remotePaired);
        EXPECT_EQ(event->connectionType, QStringLiteral("wifi"));
        EXPECT_EQ(event->maxBrightnessPercentage, c.maximum);
    }
}

TEST_F(LightTrackingTest, ALightOnItsUsbCableReportsUsb)
{
    FakeHidDevice::Identity id;
    id.vendorId = 0x0FD9;
    id.productId = 0x00A0;
    // With no TXT record on a cable, the factory has the USB ids to go by. The model expected
    // below is the one the table above lists for Code210.
    const std::unique_ptr<LightDevice> light =
        DeviceFactory::device(std::make_shared<USBDevice>(std::make_shared<FakeHidDevice>(id)), m_rig.management());
    ASSERT_TRUE(light);
    // The same kind of info as for the network light without a Wi-Fi record, so \"usb\" must come
    // from how the light is connected and not from this record.
    light->setCurrentAccessoryInfo(accessoryInfo(QStringLiteral("SN-USB"), std::nullopt), wholeRecordKey());
    const std::optional<DeviceInitializedEvent> event = LightTracking::trackingDeviceInitializedEvent(*light);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->connectionType, QStringLiteral("usb"));
    EXPECT_EQ(event->baseInfo.model, QStringLiteral("Vantor Tavo"));
}

TEST(LightTrackingWholeNumbersTest, CutTowardsZeroOrRoundHalvesAwayWithinTheIntegerRange)
{
    constexpr double infinity = std::numeric_limits<double>::infinity();
    constexpr qint64 maximum = std::numeric_limits<qint64>::max();
    constexpr qint64 minimum = std::numeric_limits<qint64>::min();
    // Converting a double outside the integer's range is undefined in C++, so such values must be
    // caught before the cast: 1e30 and infinity stop at the maximum, and NaN gives 0. -2.5 tells
    // the two functions apart below zero: cut it is -2, rounded it is -3. The lowest integer is
    // exactly representable as a double and must come through unchanged.
    const struct {
        double value;
        qint64 wholePart;
        qint64 nearest;
    } cases[] = {
        {49.9, 49, 50},
        {99.5, 99, 100},
        {99.4, 99, 99},
        {-2.5, -2, -3},
        {-0.7, 0, -1},
        {std::nan(""), 0, 0},
        {infinity, maximum, maximum},
        {-infinity, minimum, minimum},
        {1e30, maximum, maximum},
        {-9223372036854775808.0, minimum, minimum},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(LightTracking::wholePart(c.value), c.wholePart);
        EXPECT_EQ(LightTracking::nearestWhole(c.value), c.nearest);
    }
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
