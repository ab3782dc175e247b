/*
 * Tests how a light's JSON reply turns into an AccessoryInfo: which faults refuse the whole reply,
 * which cost just one nested record, and how the result is encoded, compared, copied and observed.
 * Most tests start from one complete reply, and decodedWith changes a single top-level member of
 * it, writes it out as text and passes it to decoded. Tests that expect a refusal call the decoder
 * directly, because decoded counts a refusal as a test failure. The tests share constant text but
 * no records, so their order does not matter.
 */
#include "foundation/accessoryinfo/AccessoryInfo.h"
#include "foundation/accessoryinfo/TextLimits.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

namespace {
namespace LUMIDOCK_UNITY_ID {

// A full reply as a light sends it.
constexpr const char* fullReply = R"({
    "serialNumber": "CW41J1A00123",
    "displayName": "Desk",
    "productName": "Key Light",
    "hardwareBoardType": 53,
    "firmwareBuildNumber": 212,
    "firmwareVersion": "1.0.3",
    "features": ["lights", "scenes"],
    "ledCount": 160,
    "hardwareRevision": "ignored",
    "wifi-info": {"ssid": "Studio", "frequencyMHz": 2412, "rssi": -48},
    "bt-info": {"paired": 1, "pairing": 0, "broadcastMode": 0,
                "remoteControl": {"id": "R-1", "firmwareBuildNumber": 45, "firmwareVersion": "1.0.3", "accessoryId": "A"}},
    "power-info": {"operationMode": 3, "maximumBrightness": 80, "maximumLumen": 640}
})";

// A refused body is reported with its text and the decoder's message. This is an EXPECT because
// gtest's ASSERT macros do not compile in a function that returns a value, so a caller that must
// stop on a refusal checks the pointer itself.
std::unique_ptr<AccessoryInfo> decoded(const QByteArray& body)
{
    Decoded<AccessoryInfo> result = AccessoryInfo::decode(body, DecodingOptions{});
    EXPECT_TRUE(result) << body.constData() << ": " << result.error().toStdString();
    return result.take();
}

// Passing nullptr leaves the key in place with a JSON null, which is not the same body as one
// without the key. A nested record is replaced as a whole, not merged: members missing from the
// new value are gone.
std::unique_ptr<AccessoryInfo> decodedWith(const char* key, const Json& value)
{
    Json json = Json::parse(fullReply);
    json[key] = value;
    return decoded(JsonCoding::dump(json));
}

TEST(AccessoryInfo, ReadsAFullReply)
{
    const auto info = decoded(fullReply);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->serialNumber(), QStringLiteral("CW41J1A00123"));
    EXPECT_EQ(info->displayName(), QStringLiteral("Desk"));
    EXPECT_EQ(info->productName(), QStringLiteral("Key Light"));
    EXPECT_EQ(info->hardwareBoardType(), 53);
    EXPECT_EQ(info->firmwareBuildNumber(), 212);
    EXPECT_EQ(info->firmwareVersion(), QStringLiteral("1.0.3"));
    // Derived from two members: version 1.0.3 and build 212 give "1.0.3 (212)".
    EXPECT_EQ(info->firmwareDisplayVersion(), QStringLiteral("1.0.3 (212)"));
    EXPECT_EQ(info->features(), QStringList({QStringLiteral("lights"), QStringLiteral("scenes")}));
    EXPECT_EQ(info->ledCount(), 160);
    ASSERT_NE(info->wifiInfo(), nullptr);
    EXPECT_EQ(info->wifiInfo()->rssi(), -48);
    ASSERT_NE(info->bluetoothInfo(), nullptr);
    ASSERT_NE(info->bluetoothInfo()->remoteControl(), nullptr);
    EXPECT_EQ(info->bluetoothInfo()->remoteControl()->id(), QStringLiteral("R-1"));
    ASSERT_NE(info->powerInfo(), nullptr);
    // The number sent is not the one in the enumerator's name: operationMode 3 reads as Mode2.
    EXPECT_EQ(info->powerInfo()->powerMode(), PowerInfo::OperationMode::Mode2);
}

TEST(AccessoryInfo, ASerialNumberAloneGivesTheFallbacks)
{
    // A missing member and a null one must give the same record, so both bodies run through the
    // same checks. The number fallbacks differ: board type and build number become -1, the LED
    // count 0.
    for (const char* body : {R"({"serialNumber":"S1"})",
                             R"({"serialNumber":"S1","displayName":null,"productName":null,"hardwareBoardType":null,
                                 "firmwareBuildNumber":null,"firmwareVersion":null,"features":null,"ledCount":null,
                                 "wifi-info":null,"bt-info":null,"power-info":null})"}) {
        const auto info = decoded(body);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->serialNumber(), QStringLiteral("S1"));
        EXPECT_FALSE(info->displayName().has_value());
        EXPECT_TRUE(info->productName().isEmpty());
        EXPECT_EQ(info->hardwareBoardType(), -1);
        EXPECT_EQ(info->firmwareBuildNumber(), -1);
        EXPECT_EQ(info->firmwareVersion(), QStringLiteral("-1"));
        EXPECT_EQ(info->firmwareDisplayVersion(), QStringLiteral("-1 (-1)"));
        EXPECT_TRUE(info->features().isEmpty());
        EXPECT_EQ(info->ledCount(), 0);
        EXPECT_EQ(info->wifiInfo(), nullptr);
        EXPECT_EQ(info->bluetoothInfo(), nullptr);
        EXPECT_EQ(info->powerInfo(), nullptr);
    }
}

// Top-level members are strict: a wrong type refuses the reply instead of giving the fallback. The
// missing-serial error belongs to a null or absent serial number; a serial number of 12345 is
// refused too, but with a different error.
TEST(AccessoryInfo, DecodingFailsOnlyWithoutSerialNumberOrOnAWrongTopLevelType)
{
    struct Case {
        const char* key;
        Json value;
        bool serialNumberMissing;
    };
    // Numbers must be whole and in range: 212.5 has a fraction, true is not taken as 1, and 1e12
    // is whole but does not fit a 32-bit int. One wrong element, the 1 in the features list, is
    // enough to refuse the reply.
    const Case cases[] = {
        {"serialNumber", nullptr, true},
        {"serialNumber", 12345, false},
        {"displayName", 7, false},
        {"productName", Json::array(), false},
        {"hardwareBoardType", "53", false},
        {"firmwareBuildNumber", 212.5, false},
        {"firmwareVersion", 103, false},
        {"features", "lights", false},
        {"features", Json::array({"lights", 1}), false},
        {"ledCount", "160", false},
        {"ledCount", true, false},
        {"ledCount", 1e12, false},
        // Cut short, an overlong serial number could name another light.
        {"serialNumber", std::string(TextLimits::maximumSerialNumberLength + 1, 'S'), false},
    };
    for (const Case& c : cases) {
        Json json = Json::parse(fullReply);
        json[c.key] = c.value;
        Decoded<AccessoryInfo> result = AccessoryInfo::fromJson(json);
        ASSERT_FALSE(result) << c.key << " " << c.value;
        // Compares two booleans, so it also fails when the missing-serial error turns up for
        // another fault.
        EXPECT_EQ(result.error() == AccessoryInfo::serialNumberMissingError(), c.serialNumberMissing)
            << c.key << " " << c.value;
    }

    Json withoutSerial = Json::parse(fullReply);
    withoutSerial.erase("serialNumber");
    EXPECT_EQ(AccessoryInfo::fromJson(withoutSerial).error(), AccessoryInfo::serialNumberMissingError());

    // In turn an array, a bare string, an empty body, an object never closed, and invalid UTF-8:
    // the byte 0xC3 opens a two-byte character, but a quotation mark follows it.
    for (const char* body : {"[]", R"("CW41J1A00123")", "", R"({"serialNumber":"S1")", "{\"serialNumber\":\"\xc3\"}"}) {
        EXPECT_FALSE(AccessoryInfo::decode(body, DecodingOptions{})) << body;
    }
}

// What a light says about itself ends up in the settings file and the log: long texts are cut where they are read.
TEST(AccessoryInfo, LongTextsAreCut)
{
    const std::string huge(1024 * 1024, 'n');
    const std::unique_ptr<AccessoryInfo> info = decodedWith("displayName", huge);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->displayName(), QString(TextLimits::maximumTextLength, QLatin1Char('n')));
    EXPECT_EQ(decodedWith("productName", huge)->productName().size(), TextLimits::maximumTextLength);
    EXPECT_EQ(decodedWith("firmwareVersion", huge)->firmwareVersion().size(), TextLimits::maximumTextLength);
    // An overlong serial number is refused, not cut, so the longest allowed one must come through
    // whole. With the table above, which refuses one character more, this pins the limit from both
    // sides.
    const std::string longestSerial(TextLimits::maximumSerialNumberLength, 'S');
    EXPECT_EQ(decodedWith("serialNumber", longestSerial)->serialNumber(), QString::fromStdString(longestSerial));
}

// Nested records are lenient where top-level members are strict: an unreadable one becomes null
// and the reply still decodes.
TEST(AccessoryInfo, UnreadableNestedRecordsAreLeftOut)
{
    struct Case {
        const char* key;
        Json value;
        std::function<bool(const AccessoryInfo&)> absent;
    };
    const auto noWifi = [](const AccessoryInfo& info) { return info.wifiInfo() == nullptr; };
    const auto noBluetooth = [](const AccessoryInfo& info) { return info.bluetoothInfo() == nullptr; };
    const auto noPower = [](const AccessoryInfo& info) { return info.powerInfo() == nullptr; };
    const Case cases[] = {
        {"wifi-info", Json::object(), noWifi},
        {"wifi-info", Json{{"ssid", "Studio"}, {"rssi", "-48"}}, noWifi},
        {"wifi-info", "Studio", noWifi},
        {"bt-info", 3, noBluetooth},
        {"bt-info", Json::array(), noBluetooth},
        {"power-info", "full", noPower},
        {"power-info", Json::array({Json::object()}), noPower},
    };
    for (const Case& c : cases) {
        const auto info = decodedWith(c.key, c.value);
        ASSERT_TRUE(info) << c.key << " " << c.value;
        EXPECT_TRUE(c.absent(*info)) << c.key << " " << c.value;
        EXPECT_EQ(info->ledCount(), 160);
        // The complete reply has all three records, so a sum of one means the broken member took
        // neither neighbour with it. For a wifi-info of "Studio" it is 1 + 0 + 0.
        const int absentRecords = static_cast<int>(info->wifiInfo() == nullptr) +
                                  static_cast<int>(info->bluetoothInfo() == nullptr) +
                                  static_cast<int>(info->powerInfo() == nullptr);
        EXPECT_EQ(absentRecords, 1) << c.key << " " << c.value;
    }
}

TEST(AccessoryInfo, RenameBodyCarriesOnlyTheDisplayName)
{
    const auto named = decoded(fullReply);
    EXPECT_EQ(named->encodeRequest(), QByteArray(R"({"displayName":"Desk"})"));
    const auto unnamed = decoded(R"({"serialNumber":"S1"})");
    EXPECT_EQ(unnamed->encodeRequest(), QByteArray(R"({"displayName":null})"));
    named->setDisplayName(QStringLiteral("Tisch \"links\" \u00e9"));
    // Both sides are parsed before comparing, since JSON may spell a character as itself or as an
    // escape, and the bytes can then differ for the same text. The raw string hands its
    // backslashes to the JSON parser untouched.
    EXPECT_EQ(Json::parse(named->encodeRequest().toStdString()),
              Json::parse(R"({"displayName":"Tisch \"links\" \u00e9"})"));
}

TEST(AccessoryInfo, HasSameDisplayName)
{
    const auto desk = decoded(R"({"serialNumber":"S1","displayName":"Desk"})");
    const auto otherDesk = decoded(R"({"serialNumber":"S2","displayName":"Desk"})");
    const auto shelf = decoded(R"({"serialNumber":"S1","displayName":"Shelf"})");
    const auto empty = decoded(R"({"serialNumber":"S1","displayName":""})");
    const auto unnamed = decoded(R"({"serialNumber":"S1"})");
    struct Case {
        const AccessoryInfo* record;
        const AccessoryInfo* other;
        bool same;
    };
    // The serial number plays no part: S1 and S2, both named Desk, match. A null record counts as
    // one without a name, so an unnamed record matches it, but an empty name is still a name and
    // matches neither.
    const Case cases[] = {
        {desk.get(), otherDesk.get(), true}, {desk.get(), shelf.get(), false},     {desk.get(), unnamed.get(), false},
        {unnamed.get(), desk.get(), false},  {unnamed.get(), unnamed.get(), true}, {empty.get(), unnamed.get(), false},
        {unnamed.get(), nullptr, true},      {desk.get(), nullptr, false},         {empty.get(), nullptr, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.record->hasSameDisplayName(c.other), c.same)
            << c.record->displayNameValue().toString().toStdString() << " vs "
            << (c.other != nullptr ? c.other->displayNameValue().toString().toStdString() : "no record");
    }
}

TEST(AccessoryInfo, EqualityComparesEveryFieldAndTheNestedRecords)
{
    const auto base = decoded(fullReply);
    EXPECT_TRUE(base->isEqual(*decoded(fullReply)));
    // The lumen figure takes no part in the power record's equality, so neither here.
    EXPECT_TRUE(base->isEqual(*decodedWith("power-info", Json{{"operationMode", 3}, {"maximumBrightness", 80}})));

    struct Case {
        const char* key;
        Json value;
    };
    // Each entry changes one member of the complete reply. Feature order counts, as the same two
    // names reversed make a difference. The shorter bt-info keeps the three states and drops the
    // remote control, which alone must make the records unequal.
    const Case differing[] = {
        {"serialNumber", "CW41J1A00124"},
        {"displayName", nullptr},
        {"productName", "Key Light Air"},
        {"hardwareBoardType", 54},
        {"firmwareBuildNumber", 213},
        {"firmwareVersion", "1.0.4"},
        {"features", Json::array({"scenes", "lights"})},
        {"ledCount", 161},
        {"wifi-info", nullptr},
        {"wifi-info", Json{{"rssi", -49}}},
        {"bt-info", nullptr},
        {"bt-info", Json{{"paired", 1}, {"pairing", 0}, {"broadcastMode", 0}}},
        {"power-info", nullptr},
        {"power-info", Json{{"operationMode", 3}, {"maximumBrightness", 81}}},
    };
    for (const Case& c : differing) {
        const auto other = decodedWith(c.key, c.value);
        EXPECT_FALSE(base->isEqual(*other)) << c.key << " " << c.value;
        EXPECT_FALSE(other->isEqual(*base)) << c.key << " " << c.value;
    }
}

TEST(AccessoryInfo, CopyIsDeep)
{
    const auto original = decoded(fullReply);
    const auto copy = original->copy();
    ASSERT_TRUE(copy->isEqual(*original));
    EXPECT_NE(copy->wifiInfo(), original->wifiInfo());
    EXPECT_NE(copy->bluetoothInfo(), original->bluetoothInfo());
    EXPECT_NE(copy->powerInfo(), original->powerInfo());

    // These changes below the top level would reach the original if the copy shared its nested
    // records.
    copy->bluetoothInfo()->setPairing(BluetoothInfo::PairingState::Pairing);
    copy->powerInfo()->setMaximumBrightness(40);
    copy->setDisplayName(QStringLiteral("Shelf"));
    EXPECT_EQ(original->bluetoothInfo()->pairing(), BluetoothInfo::PairingState::NotPairing);
    EXPECT_EQ(original->powerInfo()->maximumBrightness(), 80);
    EXPECT_EQ(original->displayName(), QStringLiteral("Desk"));
    EXPECT_FALSE(copy->isEqual(*original));
}

TEST(AccessoryInfo, ChangesAreAnnounced)
{
    const auto info = decoded(fullReply);
    QSignalSpy name(info.get(), &AccessoryInfo::displayNameChanged);
    QSignalSpy version(info.get(), &AccessoryInfo::firmwareDisplayVersionChanged);
    QSignalSpy power(info.get(), &AccessoryInfo::powerInfoChanged);

    info->setDisplayName(QStringLiteral("Desk"));
    EXPECT_EQ(name.count(), 0);
    // Clearing the name is a change, and the property then holds an invalid QVariant, so a reader
    // can tell no name from an empty one.
    info->setDisplayName(std::nullopt);
    EXPECT_EQ(name.count(), 1);
    EXPECT_FALSE(info->property("displayName").isValid());

    // Each part of the derived text announces it separately, first for 1.0.3 (213) and then for
    // 1.0.4 (213), hence two signals.
    info->setFirmwareBuildNumber(213);
    info->setFirmwareVersion(QStringLiteral("1.0.4"));
    EXPECT_EQ(version.count(), 2);
    EXPECT_EQ(info->property("firmwareDisplayVersion").toString(), QStringLiteral("1.0.4 (213)"));

    info->setPowerInfo(nullptr);
    EXPECT_EQ(power.count(), 1);
    EXPECT_EQ(info->property("powerInfo").value<PowerInfo*>(), nullptr);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
