// The device layer's steady state: what 100 light objects cost in memory, and what one update tick over 100 lights
// costs on the main thread when nothing is to be uploaded and no document is due (the manager's timer runs it ten
// times a second). Targets: at most 100 KiB per light, at most 2 ms per tick. The lights here are driven without a
// manager, the way the manager's tick drives them: upload if needed, else poll if due.

#include "devices/light/DeviceManagement.h"
#include "devices/light/DeviceServices.h"
#include "devices/light/LightDevice.h"
#include "devices/light/LightSceneServices.h"
#include "platform/NotificationCenter.h"
#include "platform/SystemClock.h"
#include "tests/support/LightRecords.h"
#include "tests/support/TestDefaultsStore.h"

#include "bench/support/TargetReport.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <memory>
#include <vector>

namespace {

constexpr int lightCount = 100;
constexpr double kibibyte = 1024.0;

class SilentManagement final : public DeviceManagement {
public:
    explicit SilentManagement(Preferences preferences)
        : m_services{m_clock, m_notificationCenter, preferences, m_scenes}
    {
    }

    void deviceInitialized(LightDevice*) override {}
    void deviceReachabilityDidChange(LightDevice*, bool) override {}
    void deviceDidHide(LightDevice*) override {}
    void deviceDidUnhide(LightDevice*) override {}
    void report(DeviceEvent, LightDevice*) override {}
    bool shouldDownloadBluetoothPairing(LightDevice*) override { return false; }
    DeviceServices& services() const override { return m_services; }
    QList<LightDevice*> visibleDevices() const override { return {}; }
    bool isInGroupedUpdate() const override { return false; }
    void setIsInGroupedUpdate(bool) override {}
    bool shouldLinkAccessoryControls() override { return false; }

private:
    SystemClock m_clock;
    NotificationCenter m_notificationCenter;
    LightSceneServices m_scenes;
    mutable DeviceServices m_services;
};

// A light with a battery and a remote, so that every document it can hold is there.
const ProductTraits benchTraits{
    .hasBattery = true,
    .supportsSetAccessoryInfo = CapabilityRule::always(),
    .supportsRemoteControl = CapabilityRule::always(),
};

class BenchLight final : public LightDevice {
public:
    BenchLight(DeviceManagement& manager, const NetService& service) : LightDevice(manager, service, benchTraits) {}
};

const QByteArray accessoryInfoJson = QByteArrayLiteral(
    R"({"productName":"Vantor Kesh","hardwareBoardType":202,"firmwareBuildNumber":200,"firmwareVersion":"1.0.6",)"
    R"("serialNumber":"SN%1","displayName":"Vantor Kesh %1","features":["lights","settings","battery"],)"
    R"("ledCount":40,"wifi-info":{"ssid":"Home","frequencyMHz":5180,"rssi":-52},)"
    R"("bt-info":{"paired":0,"pairing":0,"broadcastMode":1}})");
const QByteArray lightsJson =
    QByteArrayLiteral(R"({"numberOfLights":1,"lights":[{"on":1,"brightness":40,"temperature":213}]})");
const QByteArray settingsJson = QByteArrayLiteral(
    R"({"powerOnBehavior":1,"powerOnBrightness":20,"powerOnTemperature":213,"switchOnDurationMs":100,)"
    R"("switchOffDurationMs":300,"colorChangeDurationMs":100,"battery":{"bypass":0,"energySaving":{"enable":0,)"
    R"("minimumBatteryLevel":20,"disableWifi":0,"adjustBrightness":{"enable":0,"brightness":10}}}})");
const QByteArray batteryJson = QByteArrayLiteral(
    R"({"powerSource":1,"level":85,"status":0,"currentBatteryVoltage":7900,"inputChargeVoltage":5000,)"
    R"("inputChargeCurrent":1200})");

template <typename T> std::unique_ptr<T> decoded(const QByteArray& json)
{
    Decoded<T> result = T::decode(json, {});
    if (!result) {
        qFatal("benchmark document does not decode: %s", qPrintable(result.error()));
    }
    return result.take();
}

// A light as it stands after its initialisation: reachable, every document confirmed and equal to its working copy.
std::unique_ptr<BenchLight> readyLight(DeviceManagement& manager, int index)
{
    // Without a host name the initialisation chain cannot send anything: the lights stay off the network.
    NetService service(QStringLiteral("Vantor Kesh %1").arg(index), QStringLiteral("_vlb._tcp."));
    auto light = std::make_unique<BenchLight>(manager, service);
    // Its HTTP connection counts too: a light has one from its first request on.
    light->deviceConnection();
    light->applyAccessoryInfo(decoded<AccessoryInfo>(QString::fromLatin1(accessoryInfoJson).arg(index).toUtf8()));
    light->setOriginalLightValues(decoded<LightValues>(lightsJson), wholeRecordKey());
    light->setCurrentLightValues(light->originalLightValues()->copy(), wholeRecordKey());
    light->setOriginalLightSettings(decoded<LightSettings>(settingsJson), wholeRecordKey());
    light->setCurrentLightSettings(light->originalLightSettings()->copy(), wholeRecordKey());
    light->setBatteryInfo(decoded<BatteryInfo>(batteryJson), wholeRecordKey());
    light->setReachable(true);
    light->postDeviceDidFinishInitialization();
    return light;
}

// The user's defaults with long poll intervals, so that no document falls due during a run.
struct Environment {
    Environment()
    {
        for (const char* key : {"lightValuesPollInterval", "lightSettingsPollInterval", "batteryInfoPollInterval"}) {
            defaults.store().setValue(QLatin1String(key), 3600.0);
        }
        defaults.store().setValue(QStringLiteral("accessoryInfoPollIntervals"),
                                  QVariantMap{{QStringLiteral("mainTableView"), 3600.0}});
    }
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

    TestDefaultsStore defaults;
    SilentManagement manager{defaults.preferences()};
};

void MemoryOf100Lights(benchmark::State& state)
{
    Environment environment;
    double perLight = 0;
    for (auto _ : state) {
        const size_t before = mallinfo2().uordblks;
        std::vector<std::unique_ptr<BenchLight>> lights;
        for (int index = 0; index < lightCount; ++index) {
            lights.push_back(readyLight(environment.manager, index));
        }
        perLight = static_cast<double>(mallinfo2().uordblks - before) / lightCount;
        benchmark::DoNotOptimize(lights.data());
    }
    reportTarget(state, "KiB_per_light", perLight / kibibyte, 100, TargetBound::atMost);
}
BENCHMARK(MemoryOf100Lights)->Iterations(5)->Unit(benchmark::kMillisecond);

void TickOver100LightsWithNothingDue(benchmark::State& state)
{
    Environment environment;
    std::vector<std::unique_ptr<BenchLight>> lights;
    for (int index = 0; index < lightCount; ++index) {
        lights.push_back(readyLight(environment.manager, index));
    }
    int polled = 0;
    for (auto _ : state) {
        for (const auto& light : lights) {
            if (!light->sendDataToDevicesIfNeeded()) {
                light->receiveDataFromDevicesIfNeeded();
                ++polled;
            }
        }
    }
    if (polled != lightCount * static_cast<int>(state.iterations())) {
        state.SkipWithError("a light had something to upload");
    }
    for (const auto& light : lights) {
        if (light->updatingLightValues() || light->updatingLightSettings() || light->updatingAccessoryInfo()) {
            state.SkipWithError("a light sent a request");
        }
    }
}
BENCHMARK(TickOver100LightsWithNothingDue)->Unit(benchmark::kMicrosecond);

} // namespace
