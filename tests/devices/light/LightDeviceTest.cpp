/*
 * Exercises a light device object on a test rig: how it gets and stores its name and hidden state,
 * how it is addressed, and when it reports power changes and firmware updates. A test builds a
 * light on the rig's management, drives it through setters or decoded records, and reads the
 * outcome from the light, from the rig's defaults store or from the notifications the management
 * recorded. The rig outlives the lights made inside one test, so a second light for the same
 * service shows what was really persisted. Recorded notifications pile up until they are cleared,
 * and whatever depends on the serial number needs accessory info applied first.
 */
#include "tests/support/LightRecords.h"
#include "tests/support/lightrig/LightRigFixtures.h"

#include "foundation/config/DefaultsKeys.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "tests/support/LogCapture.h"

#include <QRegularExpression>

namespace {
namespace LUMIDOCK_UNITY_ID {

// Key of a dictionary that maps a light's internal name to the name the user gave it.
const QString customNames = QStringLiteral("CustomDeviceNames");
// Key of a list of serial numbers, not names, so an entry can only be matched once a light's
// accessory info is known.
const QString hiddenIdentifiers = QStringLiteral("HiddenDeviceIdentifiers");

// By default a service on a loopback port where nothing listens: requests a test starts by the way fail at once.
NetService service(const QString& name, const QString& type = QStringLiteral("_vlb._tcp."), int port = 1,
                   const QString& hostName = QStringLiteral("127.0.0.1"))
{
    // No addresses are set here. A test that needs a resolved address adds it with setAddresses
    // before handing the service to a light.
    NetService result(name, type, QStringLiteral("local."));
    result.setHostName(hostName);
    result.setPort(port);
    return result;
}

// Builds the record by decoding JSON, so the tests work with what the decoder yields for a light's
// answer.
std::unique_ptr<AccessoryInfo> accessoryInfo(const QString& serialNumber, const QString& displayName = QString())
{
    Json json = {{"productName", "Vantor"},
                 {"serialNumber", JsonCoding::toStdString(serialNumber)},
                 {"firmwareBuildNumber", 200}};
    // An empty display name leaves the key out instead of writing an empty text, which gives a
    // record whose light reported no display name.
    if (!displayName.isEmpty()) {
        json["displayName"] = JsonCoding::toStdString(displayName);
    }
    Decoded<AccessoryInfo> decoded = AccessoryInfo::decode(JsonCoding::dump(json), {});
    // A function that returns a value cannot use the ASSERT macros, so a record that does not
    // decode ends the run here with the decoder's message.
    if (!decoded) {
        qFatal("test accessory info does not decode: %s", qPrintable(decoded.error()));
    }
    return decoded.take();
}

// The on state is a number, 0 or 1, as the record carries it.
std::unique_ptr<LightValues> lightValues(int on)
{
    // The additional braces around the light matter: they make "lights" an array holding one
    // object. With one pair fewer the three key and value pairs would form the object itself.
    const Json json = {{"numberOfLights", 1}, {"lights", {{{"on", on}, {"brightness", 30}, {"temperature", 200}}}}};
    return LightValues::decode(JsonCoding::dump(json), {}).take();
}

class LightDeviceTest : public LightTestFixture {
protected:
    // Each call makes a new object for the same service name, "Light A". Calling it again within a
    // test therefore acts like finding the light anew, with only the defaults store carried over.
    std::unique_ptr<TestLight> light(TestLight::Capabilities capabilities = {})
    {
        return std::make_unique<TestLight>(m_rig.management(), service(QStringLiteral("Light A")), capabilities);
    }
};

// The service name is the fallback for an entry that is missing, empty or of another type. The
// number 42 would convert to the text "42" without complaint, so its case shows that the stored
// type counts and not just whether a text can be made of it.
TEST_F(LightDeviceTest, TakesTheServiceNameUnlessANonEmptyCustomNameIsStored)
{
    const struct {
        const char* label;
        QVariant stored;
        QString expected;
    } cases[] = {
        {"nothing stored", QVariant(), QStringLiteral("Light A")},
        {"custom name", QStringLiteral("Desk"), QStringLiteral("Desk")},
        {"empty custom name", QString(), QStringLiteral("Light A")},
        {"not a text", 42, QStringLiteral("Light A")},
        // A name saved before names were bounded, or edited by hand, is read cut.
        {"overlong", QString(100000, QLatin1Char('n')), QString(128, QLatin1Char('n'))},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.label);
        QVariantMap names{{QStringLiteral("Other"), QStringLiteral("Shelf")}};
        // An invalid variant means that the light has no entry at all. The dictionary still holds
        // "Other", so this differs from having no dictionary.
        if (entry.stored.isValid()) {
            names.insert(QStringLiteral("Light A"), entry.stored);
        }
        m_rig.setDefault(customNames, names);
        EXPECT_EQ(light()->name(), entry.expected);
    }
    // Nothing clears the recorder in this test, so the check covers the lights of all the cases
    // above.
    EXPECT_TRUE(m_rig.management().names().isEmpty()) << "construction reports nothing";
}

// A product class whose internal name is not its service's name.
class InternallyNamedLight final : public LightDevice {
public:
    using LightDevice::LightDevice;
    // Gives "Internal Light A" for the service "Light A". While the LightDevice constructor runs,
    // a virtual call reaches the base version and not this override, so a custom name looked up at
    // that point would be the one stored under "Light A".
    QString internalName() const override { return QStringLiteral("Internal ") + LightDevice::internalName(); }
};

TEST_F(LightDeviceTest, TheCustomNameIsLookedUpUnderTheProductClassesInternalName)
{
    // Under the internal name, where renaming stores it; what the base class would call the light has another.
    m_rig.setDefault(customNames, QVariantMap{{QStringLiteral("Internal Light A"), QStringLiteral("Desk")},
                                              {QStringLiteral("Light A"), QStringLiteral("Wrong")}});
    InternallyNamedLight light(m_rig.management(), service(QStringLiteral("Light A")));
    EXPECT_EQ(light.name(), QStringLiteral("Desk"));

    // Renaming back to the internal name forgets the custom name, and a new object is named after the class again.
    light.setName(QStringLiteral("Internal Light A"));
    // The entry has to be gone, not merely equal to the internal name. A leftover entry would give
    // the same name and hide the difference.
    EXPECT_FALSE(
        m_rig.services().defaults.store().dictionary(customNames).contains(QStringLiteral("Internal Light A")));
    EXPECT_EQ(InternallyNamedLight(m_rig.management(), service(QStringLiteral("Light A"))).name(),
              QStringLiteral("Internal Light A"));
}

TEST_F(LightDeviceTest, RenamingStoresTheCustomNameAndRenamingBackForgetsIt)
{
    // The entry of another light is there to show that a rename edits the dictionary and does not
    // replace it.
    m_rig.setDefault(customNames, QVariantMap{{QStringLiteral("Other"), QStringLiteral("Shelf")}});
    auto device = light({.supportsSetAccessoryInfo = true});
    device->applyAccessoryInfo(accessoryInfo(QStringLiteral("SN1")));
    // Applying accessory info sends notifications of its own. They are dropped here so that the
    // exact list compared further down holds the renames alone.
    m_rig.management().clear();

    device->setName(QStringLiteral("Desk"));
    EXPECT_EQ(m_rig.services().defaults.store().dictionary(customNames),
              (QVariantMap{{QStringLiteral("Other"), QStringLiteral("Shelf")},
                           {QStringLiteral("Light A"), QStringLiteral("Desk")}}));
    EXPECT_EQ(device->currentAccessoryInfo()->displayName(), QStringLiteral("Desk"));
    EXPECT_EQ(light()->name(), QStringLiteral("Desk")) << "a new object for the service takes the custom name";

    // Going back to the service name is what removes the entry. There is no separate call for
    // forgetting a custom name.
    device->setName(QStringLiteral("Light A"));
    EXPECT_EQ(m_rig.services().defaults.store().dictionary(customNames),
              (QVariantMap{{QStringLiteral("Other"), QStringLiteral("Shelf")}}));
    EXPECT_EQ(device->currentAccessoryInfo()->displayName(), QStringLiteral("Light A"))
        << "the light's own name goes back to the light";
    EXPECT_EQ(light()->name(), QStringLiteral("Light A")) << "the old custom name does not come back";
    // Asked for this device only, so the other lights made along the way cannot add to the list.
    // The two entries are the rename to "Desk" and the one back.
    EXPECT_EQ(m_rig.management().names(device.get()),
              (QStringList{QStringLiteral("deviceNameDidChange"), QStringLiteral("deviceNameDidChange")}));

    // The light already has this name, so the count stays at the 2 reached above.
    device->setName(QStringLiteral("Light A"));
    EXPECT_EQ(m_rig.management().count(QStringLiteral("deviceNameDidChange")), 2) << "the same name is no rename";
}

TEST_F(LightDeviceTest, RenamingChangesTheDisplayNameOnlyWhereTheClassAllowsIt)
{
    for (const bool supported : {true, false}) {
        SCOPED_TRACE(supported);
        auto device = light({.supportsSetAccessoryInfo = supported});
        // The display name is given here, unlike in the previous test, so that an unsupported
        // rename has a known value to leave alone.
        device->applyAccessoryInfo(accessoryInfo(QStringLiteral("SN1"), QStringLiteral("Light A")));
        device->setName(QStringLiteral("Desk"));
        EXPECT_EQ(device->currentAccessoryInfo()->displayName(),
                  supported ? QStringLiteral("Desk") : QStringLiteral("Light A"));
        // The rename edits the working record only. The original one keeps "Light A" in both
        // passes, whether or not the class supports the change.
        EXPECT_EQ(device->originalAccessoryInfo()->displayName(), QStringLiteral("Light A"));
    }
}

TEST_F(LightDeviceTest, NamesFromTheNetworkStayReadableKeysOfTheOneDictionary)
{
    // The slash, equals sign, brackets and umlaut are characters that a settings store could treat
    // as syntax or garble when used in a key.
    const QString oddName = QStringLiteral("Light/1 = [x] ü");
    TestLight device(m_rig.management(), service(oddName));
    device.setName(QStringLiteral("Desk"));
    const QVariantMap names = m_rig.services().defaults.store().dictionary(customNames);
    EXPECT_EQ(names, (QVariantMap{{oddName, QStringLiteral("Desk")}}));
    EXPECT_EQ(device.customName(oddName), QStringLiteral("Desk"));
    // The name may only occur inside the dictionary. As a key of the store itself it would sit
    // beside the application's own keys, where a service name from the network could collide with
    // them.
    EXPECT_FALSE(m_rig.services().defaults.store().contains(QStringLiteral("Light/1 = [x] ü")));
}

TEST_F(LightDeviceTest, HidingStoresTheSerialNumberAndShowingRemovesEveryCopy)
{
    // An identifier of another light comes first, to show that hiding appends to the list and
    // keeps what is there.
    m_rig.setDefault(hiddenIdentifiers, QStringList{QStringLiteral("SN9")});
    auto device = light();
    device->applyAccessoryInfo(accessoryInfo(QStringLiteral("SN1")));
    m_rig.management().clear();

    device->setHidden(true);
    EXPECT_EQ(m_rig.services().defaults.store().stringList(hiddenIdentifiers),
              (QStringList{QStringLiteral("SN9"), QStringLiteral("SN1")}));
    // The second call finds the flag already set, so it neither adds SN1 again nor sends another
    // notification.
    device->setHidden(true);
    EXPECT_EQ(m_rig.management().names(), QStringList{QStringLiteral("deviceDidHide")})
        << "the same value does nothing";

    // Puts duplicates into the list behind the light's back. Showing the light must turn SN1, SN9,
    // SN1, SN9 into a single SN9: both copies of its own number go, and the repeated number of the
    // other light is folded into one.
    m_rig.setDefault(hiddenIdentifiers, QStringList{QStringLiteral("SN1"), QStringLiteral("SN9"), QStringLiteral("SN1"),
                                                    QStringLiteral("SN9")});
    device->setHidden(false);
    EXPECT_EQ(m_rig.services().defaults.store().stringList(hiddenIdentifiers), QStringList{QStringLiteral("SN9")});
    EXPECT_EQ(m_rig.management().names().last(), QStringLiteral("deviceDidUnhide"));
    EXPECT_TRUE(device->updatingAccessoryInfo()) << "showing the light starts fetching it afresh";
}

// Without accessory info there is no serial number to store, so the flag changes in the object
// alone: the list is not even created and no notification is sent.
TEST_F(LightDeviceTest, HidingALightWithoutAccessoryInfoOnlyChangesTheFlag)
{
    auto device = light();
    device->setHidden(true);
    EXPECT_TRUE(device->hidden());
    EXPECT_FALSE(m_rig.services().defaults.store().contains(hiddenIdentifiers));
    EXPECT_TRUE(m_rig.management().names().isEmpty());
}

TEST_F(LightDeviceTest, HiddenStateFollowsTheStoredListOnceTheSerialNumberIsKnown)
{
    const struct {
        const char* label;
        QVariant stored;
        bool expected;
    } cases[] = {
        {"listed", QStringList{QStringLiteral("SN0"), QStringLiteral("SN1")}, true},
        {"not listed", QStringList{QStringLiteral("SN0")}, false},
        {"no list", QVariant(), false},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.label);
        m_rig.setDefault(hiddenIdentifiers, entry.stored);
        // The rig is shared by all the cases, so the notifications of the previous light must go
        // before the exact list is compared.
        m_rig.management().clear();
        auto device = light();
        // The serial number is still unknown here, so the flag stays false even in the case whose
        // list contains SN1. Applying the accessory info below makes the match.
        device->updateHiddenState();
        EXPECT_FALSE(device->hidden()) << "without accessory info nothing changes";
        device->applyAccessoryInfo(accessoryInfo(QStringLiteral("SN1")));
        EXPECT_EQ(device->hidden(), entry.expected);
        // The order matters: deviceDidHide comes before deviceInitialized, so whoever reacts to a
        // light being initialized already finds it hidden.
        const QStringList expected =
            entry.expected ? QStringList{QStringLiteral("deviceDidHide"), QStringLiteral("deviceInitialized"),
                                         QStringLiteral("deviceInfoDidChange")}
                           : QStringList{QStringLiteral("deviceInitialized"), QStringLiteral("deviceInfoDidChange")};
        EXPECT_EQ(m_rig.management().names(), expected);
    }
}

// A service of the light's own type, with or without the trailing dot, is reached on the port it
// announces. Another type announces a port that is not the light's, so 5000 gives way to 9123. Web
// sockets use wss, except on port 80, where they use plain ws. A missing host name, port 0 or a
// slash in the host name gives no URL: "evil/x" would otherwise turn into host "evil" with a path.
TEST_F(LightDeviceTest, BaseUrlFollowsServiceTypePortAndWebSocketSupport)
{
    const struct {
        const char* label;
        QString type;
        int port;
        QString hostName;
        bool webSockets;
        // Empty where no URL can be built. That is not the same as an empty text.
        std::optional<QString> expected;
    } cases[] = {
        {"own type", QStringLiteral("_vlb._tcp."), 9123, QStringLiteral("light-a.local"), false,
         QStringLiteral("http://light-a.local:9123")},
        {"own type, other port", QStringLiteral("_vlb._tcp"), 8080, QStringLiteral("light-a.local"), false,
         QStringLiteral("http://light-a.local:8080")},
        {"web sockets", QStringLiteral("_vlb._tcp."), 9123, QStringLiteral("light-a.local"), true,
         QStringLiteral("wss://light-a.local:9123")},
        {"web sockets on 80", QStringLiteral("_vlb._tcp."), 80, QStringLiteral("light-a.local"), true,
         QStringLiteral("ws://light-a.local:80")},
        {"other type", QStringLiteral("_hap._tcp."), 5000, QStringLiteral("light-a.local"), false,
         QStringLiteral("http://light-a.local:9123")},
        {"no host name", QStringLiteral("_vlb._tcp."), 9123, QString(), false, std::nullopt},
        {"port 0", QStringLiteral("_vlb._tcp."), 0, QStringLiteral("light-a.local"), false, std::nullopt},
        {"host name with a path", QStringLiteral("_vlb._tcp."), 9123, QStringLiteral("evil/x"), false, std::nullopt},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.label);
        TestLight device(m_rig.management(), service(QStringLiteral("Light A"), entry.type, entry.port, entry.hostName),
                         {.supportsWebSockets = entry.webSockets});
        EXPECT_EQ(device.baseURL(), entry.expected);
    }
}

TEST_F(LightDeviceTest, RequestsNeedABaseUrl)
{
    TestLight withoutHost(m_rig.management(),
                          service(QStringLiteral("Light A"), QStringLiteral("_vlb._tcp."), 9123, QString()));
    // Has to exist before the request is tried, since it is what catches the log line counted
    // below.
    LogCapture capture;
    EXPECT_EQ(withoutHost.createRequest(RequestMethod::get, RequestUrl::lights), nullptr);
    // Counted before the second light without a base URL is asked for a request, so that its log
    // output cannot change the number.
    EXPECT_EQ(capture.count(QStringLiteral("baseURL not set (for creating URL from /velbrin/lights)")), 1);
    // A light may exist without any service. Its name is then empty and it cannot make requests
    // either.
    TestLight withoutService(m_rig.management(), std::nullopt);
    EXPECT_EQ(withoutService.createRequest(RequestMethod::get, RequestUrl::lights), nullptr);
    EXPECT_EQ(withoutService.name(), QString());

    TestLight named(m_rig.management(), service(QStringLiteral("Light A"), QStringLiteral("_vlb._tcp."), 9123,
                                                QStringLiteral("light-a.local")));
    // Creating a request does not send it, so the host name here need not resolve. The URL is the
    // base URL followed by the path of the request.
    const std::shared_ptr<DeviceRequest> request =
        named.createRequest(RequestMethod::put, RequestUrl::lightsSettings, QByteArrayLiteral("{}"));
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->url().toString(), QStringLiteral("http://light-a.local:9123/velbrin/lights/settings"));
    EXPECT_EQ(request->method(), RequestMethod::put);
    EXPECT_EQ(request->data(), QByteArrayLiteral("{}"));
}

// A light found by DNS-SD is reached at the address its service resolved to, its host name kept for what the
// protocol carries: a name that no longer resolves (a light that has just left) is never looked up.
TEST_F(LightDeviceTest, ALightIsReachedAtTheAddressItsServiceResolvedTo)
{
    SimulatedLight& simulated = m_rig.simulate(QStringLiteral("Vantor"), QStringLiteral("SN1"));
    // The invalid top-level domain is reserved and never resolves, so an answer can only have come
    // by way of the address set below.
    NetService found = service(QStringLiteral("Light A"), QStringLiteral("_vlb._tcp."), simulated.port(),
                               QStringLiteral("gone-light.invalid"));
    found.setAddresses({simulated.address()});
    TestLight device(m_rig.management(), found);
    // Empty until the callback has run, then the HTTP status, or 0 if the request ended without a
    // response. A failed request thus ends the wait too and shows up in the comparison with 200.
    std::optional<int> status;
    device.deviceConnection()->send(
        device.createRequest(RequestMethod::get, RequestUrl::lights),
        [&status](const std::optional<QByteArray>&, const std::optional<HttpResponse>& response,
                  const std::optional<TransportError>&) { status = response ? response->statusCode : 0; });
    // The answer arrives asynchronously, so the rig has to be advanced until the callback has
    // filled in the status.
    ASSERT_TRUE(m_rig.advanceUntil([&status] { return status.has_value(); }));
    EXPECT_EQ(status, 200);
    ASSERT_EQ(simulated.requests().size(), 1);
    const auto& headers = simulated.requests().constFirst().headers;
    // HTTP header names are case-insensitive, so the comparison must not depend on how the client
    // spells "Host".
    const auto host = std::find_if(headers.cbegin(), headers.cend(), [](const auto& header) {
        return header.first.compare("Host", Qt::CaseInsensitive) == 0;
    });
    ASSERT_NE(host, headers.cend());
    EXPECT_EQ(host->second, "gone-light.invalid:" + QByteArray::number(simulated.port()));
}

TEST_F(LightDeviceTest, IdentityDescriptionAddressAndDeviceType)
{
    NetService found = service(QStringLiteral("Light A"));
    found.setAddresses({QHostAddress(QStringLiteral("192.168.1.7")), QHostAddress(QStringLiteral("fe80::1"))});
    // Each TXT entry starts with its length in one byte: 5 for "dt=53" and 9 for "md=Vantor". The
    // literal is split after each escape because a hex escape takes in every hex digit that
    // follows, so "\x05dt" would swallow the d.
    found.setTxtRecordData(QByteArrayLiteral("\x05"
                                             "dt=53"
                                             "\x09"
                                             "md=Vantor"));
    TestLight device(m_rig.management(), found);
    TestLight other(m_rig.management(), found);
    // Both lights come from the same service, so the identifier belongs to the object and not to
    // the device on the network.
    EXPECT_NE(device.uid(), other.uid());
    // A UUID in upper case and without braces: groups of 8, 4, 4, 4 and 12 hex digits.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$"))
                    .match(device.uid())
                    .hasMatch())
        << device.uid().toStdString();
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^<TestLight: 0x[0-9a-f]+> Light A$")).match(device.description()).hasMatch())
        << device.description().toStdString();
    EXPECT_EQ(device.ipAddress(), QStringLiteral("192.168.1.7"));
    EXPECT_EQ(device.deviceType(), DeviceType::Code53);
    // Without a service there is no address, and without TXT data there is no device type. Both
    // read as empty, not as a default.
    EXPECT_EQ(TestLight(m_rig.management(), std::nullopt).ipAddress(), std::nullopt);
    EXPECT_EQ(TestLight(m_rig.management(), service(QStringLiteral("Light B"))).deviceType(), std::nullopt);
}

TEST_F(LightDeviceTest, PowerFollowsTheWorkingValuesAndToggleAnnouncesTheSwitch)
{
    auto device = light();
    int switches = 0;
    m_rig.services().notificationCenter.addObserver(
        QStringLiteral("lightsDidSwitch"), device.get(), device.get(),
        [&switches](const NotificationCenter::Notification&) { ++switches; });
    // The light has no working values yet. It reads as off, and neither the setter nor the toggle
    // may change that or announce a switch.
    EXPECT_FALSE(device->powerOn());
    device->setPowerOn(true);
    device->toggleOnOff();
    EXPECT_FALSE(device->powerOn());
    EXPECT_EQ(switches, 0) << "without working values nothing changes";

    int powerChanges = 0;
    QObject::connect(device.get(), &LightDevice::powerOnChanged, [&powerChanges] { ++powerChanges; });
    // The record starts with the light off, so the toggle below switches it on.
    device->setCurrentLightValues(lightValues(0), wholeRecordKey());
    device->toggleOnOff();
    EXPECT_TRUE(device->powerOn());
    EXPECT_TRUE(device->currentLightValues()->lightIsOn());
    device->setPowerOn(false);
    EXPECT_FALSE(device->currentLightValues()->lightIsOn());
    // Only the toggle announces a switch. The setPowerOn call after it changes the same state but
    // posts no lightsDidSwitch.
    EXPECT_EQ(switches, 1);
    // One for the new record, one for the toggle and one for switching off.
    EXPECT_EQ(powerChanges, 3) << "a new record and each change of its on state";
}

TEST_F(LightDeviceTest, LastMeasuredLuxValueIsStoredUnderAnEncodedKey)
{
    auto device = light({.supportsRemoteControl = true});
    // The slash and the space in the serial number have to be percent-encoded to go into a
    // defaults key: "SN/1 x" becomes "SN%2F1%20x".
    device->applyAccessoryInfo(accessoryInfo(QStringLiteral("SN/1 x")));
    const Json settings = {
        {"powerOnBehavior", 1},
        {"remoteControl", {{"favourites", Json::array()}, {"autoMode", {{"lastMeasuredLuxValue", 320}}}}}};
    device->setCurrentLightSettings(LightSettings::decode(JsonCoding::dump(settings), {}).take(), wholeRecordKey());
    ASSERT_NE(device->currentLightSettings()->remoteControl(), nullptr);

    LogCapture capture;
    device->logLastMeasuredLuxValue();
    // The same value a second time leaves the log alone, hence the count of 1 below.
    device->logLastMeasuredLuxValue();
    EXPECT_EQ(m_rig.services().defaults.store().integerValue(QStringLiteral("lastMeasuredLuxValue_SN%2F1%20x")), 320);
    EXPECT_EQ(capture.count(QStringLiteral("last measured brightness: 320 lx")), 1);

    auto withoutRemote = light();
    withoutRemote->applyAccessoryInfo(accessoryInfo(QStringLiteral("SN2")));
    // These settings hold the same 320 as above, but this light does not support remote control,
    // so nothing may be stored for it.
    withoutRemote->setCurrentLightSettings(LightSettings::decode(JsonCoding::dump(settings), {}).take(),
                                           wholeRecordKey());
    withoutRemote->logLastMeasuredLuxValue();
    EXPECT_FALSE(
        m_rig.services().defaults.store().contains(DefaultsKeys::lastMeasuredLuxValueKey(QStringLiteral("SN2"))));
}

TEST_F(LightDeviceTest, FirmwareUpdatesAreOfferedBelowTheShippedBuild)
{
    QStringList asked;
    // Stands in for reading the shipped image: it reports build 213 for any file and notes each
    // file it is asked for.
    m_rig.services().services.firmwareVersionReader =
        [&asked](const QString& fileName) -> std::optional<FirmwareVersionInfo> {
        asked.append(fileName);
        return FirmwareVersionInfo{QStringLiteral("1.0.12"), 213};
    };
    // An update is offered when the light's build is known and below 213. It is critical when it
    // is offered and the build is also below the critical number: 212 with 213 is, 212 with 0 is
    // not. Build 213 with a critical number of 300 gets nothing, since the shipped image would not
    // bring it further.
    const struct {
        std::optional<int> build;
        int criticalBuild;
        bool available;
        bool critical;
    } cases[] = {
        {std::nullopt, 300, false, false}, {212, 0, true, false},    {212, 213, true, true}, {210, 211, true, true},
        {213, 300, false, false},          {214, 300, false, false},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.build.value_or(-1));
        // The limit of one read holds for each light, so the list starts empty in every case.
        asked.clear();
        auto device = light({.criticalFirmwareBuildNumber = entry.criticalBuild});
        if (entry.build) {
            const Json json = {{"serialNumber", "SN1"}, {"firmwareBuildNumber", *entry.build}};
            device->applyAccessoryInfo(AccessoryInfo::decode(JsonCoding::dump(json), {}).take());
        }
        EXPECT_EQ(device->isFirmwareUpdateAvailable(), entry.available);
        EXPECT_EQ(device->isCriticalFirmwareUpdateAvailable(), entry.critical);
        EXPECT_EQ(device->firmwareDisplayVersion(), QStringLiteral("1.0.12 (213)"));
        EXPECT_LE(asked.size(), 1) << "the shipped image is read once per light";
    }
    // Without a reader there is no version information. The display version then has an empty
    // version text and build 0, which leaves the leading space.
    m_rig.services().services.firmwareVersionReader = {};
    EXPECT_EQ(light()->firmwareDisplayVersion(), QStringLiteral(" (0)"));
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
