/*
 * Hands JSON documents straight to a light's handleReceivedData, as a web socket or USB push
 * would, and checks what the light then holds and what it reports to its manager. The body
 * builders write the documents, and the fixture makes a fresh light on the rig's recording
 * management. The tests compare two copies of a record: the original one, as the light last
 * confirmed it, and the current one, which also carries local edits. Reports pile up in the
 * management until it is cleared, so a test clears them after its setup when only later reports
 * count.
 */
#include "tests/support/LightRecords.h"
#include "tests/support/lightrig/LightRigFixtures.h"

#include "platform/UserDefaults.h"
#include "tests/support/LogCapture.h"

namespace {
namespace LUMIDOCK_UNITY_ID {

// The document carries on as the number 0 or 1, hence the int. The inner braces make lights a list
// with a single entry, in step with numberOfLights 1.
QByteArray lightsBody(int on, double brightness, int temperature = 300)
{
    return JsonCoding::dump(
        {{"numberOfLights", 1}, {"lights", {{{"on", on}, {"brightness", brightness}, {"temperature", temperature}}}}});
}

// The behaviour stays at 1, so two of these documents can differ only in the brightness.
QByteArray settingsBody(double powerOnBrightness)
{
    return JsonCoding::dump({{"powerOnBehavior", 1}, {"powerOnBrightness", powerOnBrightness}});
}

// Only the serial number, the names' text and the signal strength vary; with the other fields
// fixed, a test knows which change caused a report.
QByteArray accessoryInfoBody(const QString& serialNumber, const QString& displayName, int rssi = -50)
{
    return JsonCoding::dump({{"productName", "Vantor"},
                             {"serialNumber", JsonCoding::toStdString(serialNumber)},
                             {"displayName", JsonCoding::toStdString(displayName)},
                             {"firmwareBuildNumber", 200},
                             {"wifi-info", {{"ssid", "Home"}, {"frequencyMHz", 2437}, {"rssi", rssi}}}});
}

class ReceivedDocumentsTest : public LightTestFixture {
protected:
    std::unique_ptr<TestLight> light(TestLight::Capabilities capabilities = {})
    {
        // The service name matters: the accessory info test stores an older custom name under the
        // key "Light A" and expects that entry to go.
        NetService service(QStringLiteral("Light A"), QStringLiteral("_vlb._tcp."), QStringLiteral("local."));
        return std::make_unique<TestLight>(m_rig.management(), service, capabilities);
    }
};

// A pushed document is read like a reply to a request: with the light's own brightness limits and temperature
// handling, so pushes and polls give equal records.
TEST_F(ReceivedDocumentsTest, PushesAreDecodedWithTheLightsLimitsAndTemperatureHandling)
{
    // With the limit at 60, the pushed light brightness of 50 lies below it and the pushed
    // power-on brightness of 70 above it, so the second case takes the settings past the light's
    // own maximum.
    const struct {
        const char* label;
        TestLight::Capabilities capabilities;
    } cases[] = {
        {"plain", {}},
        {"limited", {.ignoreTemperature = true, .maximumBrightness = 60}},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.label);
        auto device = light(entry.capabilities);
        // The minimum is asked from the device because the capabilities leave it unset, and the
        // light then falls back to the user's minimum.
        const DecodingOptions options{entry.capabilities.ignoreTemperature, device->minimumBrightness(),
                                      entry.capabilities.maximumBrightness};
        device->handleReceivedData(RequestUrl::lights, lightsBody(1, 50), ReceivedDataSource::webSocket);
        device->handleReceivedData(RequestUrl::lightsSettings, settingsBody(70), ReceivedDataSource::usb);

        // The expected record comes from the same bytes and the same options, so the test states
        // that a push is decoded alike without spelling out how a limit changes a value.
        const auto expectedValues = LightValues::decode(lightsBody(1, 50), options);
        ASSERT_NE(device->originalLightValues(), nullptr);
        EXPECT_TRUE(device->originalLightValues()->isEqual(*expectedValues.get()));
        // The limit is checked by itself, so the test does not depend on whether isEqual looks at
        // it.
        EXPECT_EQ(device->originalLightValues()->maximumBrightness(), entry.capabilities.maximumBrightness);
        EXPECT_EQ(device->currentLightValues()->temperature(), expectedValues->temperature());
        const auto expectedSettings = LightSettings::decode(settingsBody(70), options);
        ASSERT_NE(device->originalLightSettings(), nullptr);
        EXPECT_EQ(device->originalLightSettings()->maximumBrightness(), entry.capabilities.maximumBrightness);
        EXPECT_TRUE(device->currentLightSettings()->isEqual(*expectedSettings.get()));
    }
    // This light has received no document: the flag comes from its product traits and holds from
    // the start.
    EXPECT_EQ(light({.ignoreTemperature = true})->ignoreTemperature(), true);
}

// A push is compared with the confirmed copy, not with the edited one. Confirmed 50, edited to 80:
// another 50 equals the confirmed value, so nothing happens and 80 stays. A push of 30 differs, so
// both copies become 30 and the edit is lost.
TEST_F(ReceivedDocumentsTest, PushedValuesReplaceBothCopiesUnlessTheyEqualTheConfirmedOnes)
{
    auto device = light();
    device->handleReceivedData(RequestUrl::lights, lightsBody(1, 50), ReceivedDataSource::webSocket);
    // Only the working copy changes here. Were the confirmed copy to become 80 as well, the next
    // push of 50 would count as a difference.
    workingValues(*device).setBrightness(80);
    m_rig.management().clear();

    device->handleReceivedData(RequestUrl::lights, lightsBody(1, 50), ReceivedDataSource::webSocket);
    EXPECT_TRUE(m_rig.management().names().isEmpty());
    EXPECT_EQ(device->currentLightValues()->brightness(), 80) << "an equal push keeps the user's edit";

    device->handleReceivedData(RequestUrl::lights, lightsBody(0, 30), ReceivedDataSource::usb);
    // The order is part of the check: the manager hears of the change before it is made known as
    // done, and once for each step.
    EXPECT_EQ(m_rig.management().names(), (QStringList{QStringLiteral("deviceConfigurationWillChange"),
                                                       QStringLiteral("deviceConfigurationDidChange")}));
    EXPECT_EQ(device->originalLightValues()->brightness(), 30);
    EXPECT_EQ(device->currentLightValues()->brightness(), 30);
    EXPECT_NE(device->originalLightValues(), device->currentLightValues()) << "two independent copies";
    EXPECT_TRUE(device->willChangeBrightnesses.isEmpty()) << "the poll hook is not called for pushes";
}

// The first document differs from having no settings at all and is reported; the second equals it
// and stays silent, so two pushes leave exactly one report.
TEST_F(ReceivedDocumentsTest, PushedSettingsAreReportedWhenTheyDiffer)
{
    auto device = light();
    device->handleReceivedData(RequestUrl::lightsSettings, settingsBody(70), ReceivedDataSource::webSocket);
    device->handleReceivedData(RequestUrl::lightsSettings, settingsBody(70), ReceivedDataSource::webSocket);
    EXPECT_EQ(m_rig.management().names(), QStringList{QStringLiteral("deviceSettingsDidChange")});
    EXPECT_EQ(device->currentLightSettings()->powerOnBrightness(), 70);
}

TEST_F(ReceivedDocumentsTest, TheFirstAccessoryInfoMakesTheLightKnownAndLaterOnesOnlyReportChanges)
{
    // Hidden lights are listed by serial number, so this light can be recognised as hidden only
    // when the accessory info brings "SN1".
    m_rig.setDefault(QStringLiteral("HiddenDeviceIdentifiers"), QStringList{QStringLiteral("SN1")});
    // A name given here before the light was renamed elsewhere.
    m_rig.setDefault(QStringLiteral("CustomDeviceNames"),
                     QVariantMap{{QStringLiteral("Light A"), QStringLiteral("Old")},
                                 {QStringLiteral("Other"), QStringLiteral("Shelf")}});
    auto device = light({.supportsSetAccessoryInfo = true});
    device->handleReceivedData(RequestUrl::accessoryInfo,
                               accessoryInfoBody(QStringLiteral("SN1"), QStringLiteral("Desk")),
                               ReceivedDataSource::webSocket);
    // Hiding and naming are reported ahead of deviceInitialized, so the manager has heard of both
    // when the light is announced as known.
    EXPECT_EQ(m_rig.management().names(),
              (QStringList{QStringLiteral("deviceDidHide"), QStringLiteral("deviceNameDidChange"),
                           QStringLiteral("deviceInitialized"), QStringLiteral("deviceInfoDidChange")}));
    EXPECT_TRUE(device->hidden());
    EXPECT_EQ(device->name(), QStringLiteral("Desk"));
    // The light keeps the name it reports: nothing is stored for it, and the older name here is forgotten.
    EXPECT_EQ(m_rig.services().defaults.store().dictionary(QStringLiteral("CustomDeviceNames")),
              (QVariantMap{{QStringLiteral("Other"), QStringLiteral("Shelf")}}));
    // This assertion must come first: two null pointers would fail the next check with a
    // misleading message about copies.
    ASSERT_NE(device->wifiInfo(), nullptr);
    EXPECT_NE(device->wifiInfo(), device->currentAccessoryInfo()->wifiInfo()) << "the light keeps its own copy";

    // From here the light is known. An equal document reports nothing, and one that turns "Desk"
    // into "Shelf" reports the name and the info, without a second deviceInitialized.
    m_rig.management().clear();
    device->handleReceivedData(RequestUrl::accessoryInfo,
                               accessoryInfoBody(QStringLiteral("SN1"), QStringLiteral("Desk")),
                               ReceivedDataSource::webSocket);
    EXPECT_TRUE(m_rig.management().names().isEmpty());
    device->handleReceivedData(RequestUrl::accessoryInfo,
                               accessoryInfoBody(QStringLiteral("SN1"), QStringLiteral("Shelf")),
                               ReceivedDataSource::webSocket);
    EXPECT_EQ(m_rig.management().names(),
              (QStringList{QStringLiteral("deviceNameDidChange"), QStringLiteral("deviceInfoDidChange")}));
}

// A poll sent before a rename often answers after it, and the rename's upload waits for that answer: the light's report
// of the name it had does not undo the rename, while the rest of the report is taken. A name the light reports having
// taken from elsewhere meanwhile wins.
TEST_F(ReceivedDocumentsTest, ARenameNotUploadedYetOutlastsTheLightsReportOfTheNameItHad)
{
    auto device = light({.supportsSetAccessoryInfo = true});
    // The signal strength is a parameter so that a report can repeat the old name and still bring
    // something new.
    const auto report = [&device](const QString& displayName, int rssi) {
        device->handleReceivedData(RequestUrl::accessoryInfo,
                                   accessoryInfoBody(QStringLiteral("SN1"), displayName, rssi),
                                   ReceivedDataSource::webSocket);
    };
    report(QStringLiteral("Desk"), -50);
    // The rename touches the current copy; the original one keeps "Desk", which is what the next
    // report is measured against.
    device->setName(QStringLiteral("Reading Lamp"));

    // The reported "Desk" equals the confirmed name, so it says nothing new and "Reading Lamp"
    // stays, while the signal strength still moves from -50 to -70.
    report(QStringLiteral("Desk"), -70);
    EXPECT_EQ(device->name(), QStringLiteral("Reading Lamp"));
    EXPECT_EQ(device->currentAccessoryInfo()->displayName(), QStringLiteral("Reading Lamp"));
    EXPECT_EQ(device->originalAccessoryInfo()->displayName(), QStringLiteral("Desk"));
    EXPECT_EQ(device->currentAccessoryInfo()->wifiInfo()->rssi(), -70);

    // "Shelf" is neither the confirmed "Desk" nor the local "Reading Lamp", so the light must have
    // got it elsewhere, and it replaces the pending rename.
    report(QStringLiteral("Shelf"), -70);
    EXPECT_EQ(device->name(), QStringLiteral("Shelf"));
    EXPECT_EQ(device->currentAccessoryInfo()->displayName(), QStringLiteral("Shelf"));
}

// A document that cannot be decoded must leave the light as it was and produce one log line naming
// its path. Two cases are dropped silently: a push without a body, and an unhandled path that came
// over the web socket.
TEST_F(ReceivedDocumentsTest, UnreadableAndUnknownPushesAreDroppedAndLogged)
{
    auto device = light();
    // This valid push gives the light a known brightness of 50, against which the checks after the
    // loop show that no bad document got through.
    device->handleReceivedData(RequestUrl::lights, lightsBody(1, 50), ReceivedDataSource::webSocket);
    m_rig.management().clear();
    LogCapture capture;

    // An empty logged text means that no line at all is expected.
    const struct {
        const char* label;
        RequestUrl url;
        std::optional<QByteArray> body;
        ReceivedDataSource source;
        QString logged;
    } cases[] = {
        {"no body", RequestUrl::lights, std::nullopt, ReceivedDataSource::usb, QString()},
        {"truncated", RequestUrl::lights, lightsBody(0, 10).left(20), ReceivedDataSource::webSocket,
         QStringLiteral("dropped pushed /velbrin/lights")},
        {"wrong types", RequestUrl::lightsSettings, QByteArrayLiteral("{\"powerOnBrightness\":\"high\"}"),
         ReceivedDataSource::webSocket, QStringLiteral("dropped pushed /velbrin/lights/settings")},
        {"no serial number", RequestUrl::accessoryInfo, QByteArrayLiteral("{\"productName\":\"Vantor\"}"),
         ReceivedDataSource::usb, QStringLiteral("dropped pushed /velbrin/accessory-info")},
        {"not UTF-8", RequestUrl::lights, QByteArrayLiteral("{\"numberOfLights\":\"\xff\xfe\"}"),
         ReceivedDataSource::webSocket, QStringLiteral("dropped pushed /velbrin/lights")},
        {"other path over USB", RequestUrl::identify, QByteArrayLiteral("{}"), ReceivedDataSource::usb,
         QStringLiteral("unhandled USB report /velbrin/identify received")},
        {"other path over the secure channel", RequestUrl::identify, QByteArrayLiteral("{}"),
         ReceivedDataSource::webSocket, QString()},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.label);
        // All cases share one capture, so the lines of the case before have to go first.
        capture.clear();
        device->handleReceivedData(entry.url, entry.body, entry.source);
        // Counting the lines as well as looking for the text also catches a second, unexpected
        // message.
        EXPECT_EQ(capture.lines().size(), entry.logged.isEmpty() ? 0U : 1U);
        if (!entry.logged.isEmpty()) {
            EXPECT_EQ(capture.count(entry.logged), 1);
        }
    }
    // These checks cover the whole loop at once: no case may have caused a report. Settings and
    // accessory info were never received in valid form, so they must still be null rather than
    // half filled.
    EXPECT_TRUE(m_rig.management().names().isEmpty());
    EXPECT_EQ(device->currentLightValues()->brightness(), 50);
    EXPECT_EQ(device->currentLightSettings(), nullptr);
    EXPECT_EQ(device->currentAccessoryInfo(), nullptr);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
