/*
 * Tests the Bluetooth record: two states, a broadcast mode and an optional nested remote control,
 * with decoding, equality, copying and change signals. Most of its records are built from Json
 * values through decoded, and withRemote varies the remote while holding the states fixed.
 * Unreadable members are tolerated here: they give a fallback or a null remote, and a body is
 * refused when it is not a readable object.
 */
#include "foundation/accessoryinfo/BluetoothInfo.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

using Paired = BluetoothInfo::PairedState;
using Pairing = BluetoothInfo::PairingState;
using Broadcast = BluetoothInfo::BroadcastMode;

constexpr const char* remote = R"({"id":"R-1","firmwareBuildNumber":45,"firmwareVersion":"1.0.3","accessoryId":"A"})";

std::unique_ptr<BluetoothInfo> decoded(const Json& json)
{
    Decoded<BluetoothInfo> result = BluetoothInfo::fromJson(json);
    EXPECT_TRUE(result) << json << ": " << result.error().toStdString();
    return result.take();
}

// The text "null" gives a remoteControl member that is present but null. No broadcastMode is set,
// so these records have the fallback, Mode1.
std::unique_ptr<BluetoothInfo> withRemote(const char* remoteJson)
{
    return decoded(Json{{"paired", 1}, {"pairing", 0}, {"remoteControl", Json::parse(remoteJson)}});
}

TEST(BluetoothInfo, StatesAcceptBooleansAndKnownIntegersOnly)
{
    struct Case {
        Json value;
        int state;
    };
    // A state that is out of range, fractional or of another type becomes -1 and does not refuse
    // the record. 1.0 counts as 1 because its value is whole, while 0.5 is not rounded.
    const Case cases[] = {
        {true, 1}, {false, 0},          {1, 1},       {0, 0}, {-1, -1}, {1.0, 1}, {2, -1}, {-2, -1}, {0.5, -1},
        {"1", -1}, {Json::array(), -1}, {nullptr, -1}};
    for (const Case& c : cases) {
        const auto info = decoded(Json{{"paired", c.value}, {"pairing", c.value}});
        EXPECT_EQ(info->paired(), static_cast<Paired>(c.state)) << c.value;
        EXPECT_EQ(info->pairing(), static_cast<Pairing>(c.state)) << c.value;
    }
    const auto empty = decoded(Json::object());
    EXPECT_EQ(empty->paired(), Paired::NotReported);
    EXPECT_EQ(empty->pairing(), Pairing::NotReported);
}

TEST(BluetoothInfo, BroadcastModeFallsBackToOne)
{
    struct Case {
        Json json;
        Broadcast mode;
    };
    // Unlike the two states, the mode does not take a boolean: false gives the fallback Mode1, not
    // Mode0. The double braces make a Json object with one member, as in {"broadcastMode": 5}.
    const Case cases[] = {{Json::object(), Broadcast::Mode1},
                          {{{"broadcastMode", 0}}, Broadcast::Mode0},
                          {{{"broadcastMode", 1}}, Broadcast::Mode1},
                          {{{"broadcastMode", 5}}, Broadcast::Mode1},
                          {{{"broadcastMode", false}}, Broadcast::Mode1},
                          {{{"broadcastMode", "0"}}, Broadcast::Mode1}};
    for (const Case& c : cases) {
        EXPECT_EQ(decoded(c.json)->broadcastMode(), c.mode) << c.json;
    }
}

TEST(BluetoothInfo, AnUnreadableRemoteIsLeftOut)
{
    const auto info = withRemote(remote);
    ASSERT_NE(info->remoteControl(), nullptr);
    EXPECT_EQ(info->remoteControl()->accessoryId(), QStringLiteral("A"));

    // In turn a missing accessoryId, a build number sent as text, a string in place of the object,
    // and null. The paired state must survive each of them.
    for (const char* other : {R"({"id":"R-1","firmwareBuildNumber":45,"firmwareVersion":"1.0.3"})",
                              R"({"id":"R-1","firmwareBuildNumber":"45","firmwareVersion":"1.0.3","accessoryId":"A"})",
                              R"("R-1")", "null"}) {
        const auto without = withRemote(other);
        EXPECT_EQ(without->remoteControl(), nullptr) << other;
        EXPECT_EQ(without->paired(), Paired::Paired) << other;
    }
}

TEST(BluetoothInfo, DecodesReplyBodiesThatAreObjects)
{
    Decoded<BluetoothInfo> reply = BluetoothInfo::decode(R"({"paired":true,"pairing":1})", DecodingOptions{});
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->pairing(), Pairing::Pairing);
    // A bare true is a valid state inside the record but not a record itself.
    for (const char* body : {"[]", "true", "", "{"}) {
        EXPECT_FALSE(BluetoothInfo::decode(body, DecodingOptions{})) << body;
    }
}

TEST(BluetoothInfo, EqualityIncludesTheRemote)
{
    const auto base = withRemote(remote);
    EXPECT_TRUE(base->isEqual(*withRemote(remote)));
    EXPECT_FALSE(base->isEqual(*withRemote("null")));
    // With the remote missing on the left, the comparison must not follow a null pointer; two
    // records without one are equal.
    EXPECT_FALSE(withRemote("null")->isEqual(*base));
    EXPECT_TRUE(withRemote("null")->isEqual(*withRemote("null")));
    EXPECT_FALSE(base->isEqual(
        *withRemote(R"({"id":"R-2","firmwareBuildNumber":45,"firmwareVersion":"1.0.3","accessoryId":"A"})")));
    EXPECT_FALSE(base->isEqual(*decoded(Json{{"paired", 1}, {"pairing", 1}, {"remoteControl", Json::parse(remote)}})));
    // The base has no broadcastMode and so holds Mode1; setting 0 here makes the mode the one
    // difference.
    EXPECT_FALSE(base->isEqual(
        *decoded(Json{{"paired", 1}, {"pairing", 0}, {"broadcastMode", 0}, {"remoteControl", Json::parse(remote)}})));
}

TEST(BluetoothInfo, CopyOwnsItsOwnRemote)
{
    const auto original = withRemote(remote);
    const auto copy = original->copy();
    ASSERT_TRUE(copy->isEqual(*original));
    // Must hold before the changes below: with a shared remote, setting accessoryId to B on the
    // copy would change the original too.
    ASSERT_NE(copy->remoteControl(), original->remoteControl());

    copy->setPairing(Pairing::Pairing);
    copy->remoteControl()->setAccessoryId(QStringLiteral("B"));
    EXPECT_EQ(original->pairing(), Pairing::NotPairing);
    EXPECT_EQ(original->remoteControl()->accessoryId(), QStringLiteral("A"));
}

TEST(BluetoothInfo, PairingChangesAreAnnounced)
{
    const auto info = withRemote(remote);
    QSignalSpy pairing(info.get(), &BluetoothInfo::pairingChanged);
    QSignalSpy paired(info.get(), &BluetoothInfo::pairedChanged);
    QSignalSpy remoteControl(info.get(), &BluetoothInfo::remoteControlChanged);

    // The record was built with pairing 0, which is NotPairing, so this sets the same value and
    // must stay silent.
    info->setPairing(Pairing::NotPairing);
    EXPECT_EQ(pairing.count(), 0);
    info->setPairing(Pairing::NotReported);
    info->setPaired(Paired::NotReported);
    info->setRemoteControl(nullptr);
    EXPECT_EQ(pairing.count(), 1);
    EXPECT_EQ(paired.count(), 1);
    EXPECT_EQ(remoteControl.count(), 1);
    EXPECT_EQ(info->property("remoteControl").value<RemoteControlInfo*>(), nullptr);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
