/*
 * Stands in for a real light by building accessory info and light values in memory and passing
 * them to the LightDevice code that would handle a reply. The update cycle is reduced to counters
 * and a preset answer.
 */
#include "tests/devices/manager/FakeLight.h"

#include "foundation/accessoryinfo/AccessoryInfo.h"
#include "foundation/lightvalues/LightValues.h"
#include "tests/support/LightRecords.h"

FakeLight::FakeLight(DeviceManagement& manager, const QString& name, QObject* parent)
    : LightDevice(manager, NetService(name, QStringLiteral("_vlb._tcp.")), parent)
{
}

FakeLight::~FakeLight() = default;

void FakeLight::receiveAccessoryInfo(const QString& serialNumber, const QString& extraJson)
{
    // The extra text must be bare JSON members without outer braces. The comma is added only when
    // there is some, because a trailing comma would make the JSON invalid.
    const QString json = QStringLiteral(R"({"serialNumber": "%1", "productName": "Fake", "firmwareBuildNumber": 200,
        "firmwareVersion": "1.0"%2})")
                             .arg(serialNumber, extraJson.isEmpty() ? QString() : QStringLiteral(", ") + extraJson);
    Decoded<AccessoryInfo> decoded = AccessoryInfo::decode(json.toUtf8(), DecodingOptions{});
    if (!decoded) {
        qFatal("fake accessory info does not decode: %s", qPrintable(decoded.error()));
    }
    applyAccessoryInfo(decoded.take());
}

void FakeLight::setLightValues(bool on)
{
    auto values = std::make_unique<LightValues>(true, 0.0);
    values->setBrightness(50);
    values->setLightIsOn(on);
    setCurrentLightValues(std::move(values), wholeRecordKey());
}

// The completion handler is never called, so nothing may wait for it.
void FakeLight::initializeDevice(int, std::function<void()>) {}

bool FakeLight::sendDataToDevicesIfNeeded()
{
    ++sendCalls;
    return sendResult;
}

void FakeLight::receiveDataFromDevicesIfNeeded()
{
    ++pollCalls;
}
