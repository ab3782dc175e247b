/*
 * These tests decode a remote control record from JSON, then check how its copies compare and
 * announce changes. One complete JSON object serves both decoding tests: it is read as it stands,
 * then copied and damaged in one member at a time. The copy test starts from a constructed record
 * instead and writes through the property system, so it covers the property names and change
 * signals as well as equality.
 */
#include "foundation/lightsettings/RemoteControlInfo.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

// Shared and const, so a test that needs a different object has to copy it first.
const Json complete =
    Json::parse(R"({"id":"RC-0042","firmwareBuildNumber":7,"firmwareVersion":"2.1","accessoryId":"A"})");

TEST(RemoteControlInfo, ReadsAllFourMembers)
{
    Decoded<RemoteControlInfo> decoded = RemoteControlInfo::fromJson(complete, QStringLiteral("remoteControl"));
    // Fatal, because the lines below dereference the decoded record.
    ASSERT_TRUE(decoded) << decoded.error().toStdString();
    EXPECT_EQ(decoded->id(), QStringLiteral("RC-0042"));
    EXPECT_EQ(decoded->firmwareBuildNumber(), 7);
    EXPECT_EQ(decoded->firmwareVersion(), QStringLiteral("2.1"));
    EXPECT_EQ(decoded->accessoryId(), QStringLiteral("A"));
    EXPECT_EQ(decoded->firmwareVersionString(), QStringLiteral("2.1 (7)"));
}

TEST(RemoteControlInfo, FailsWhenAMemberIsMissingOrMistyped)
{
    const struct {
        const char* key;
        Json value; // null removes the member
    } cases[] = {
        {"id", nullptr},
        {"id", 42},
        {"firmwareBuildNumber", nullptr},
        {"firmwareBuildNumber", "7"},
        {"firmwareBuildNumber", 7.5},
        {"firmwareVersion", nullptr},
        {"firmwareVersion", 2.1},
        {"accessoryId", nullptr},
        {"accessoryId", Json::array()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // A fresh copy per row leaves the other three members valid, so a failure can only come
        // from the member named in the row.
        Json json = complete;
        if (c.value.is_null()) {
            json.erase(c.key);
        } else {
            json[c.key] = c.value;
        }
        const Decoded<RemoteControlInfo> decoded = RemoteControlInfo::fromJson(json, QStringLiteral("remoteControl"));
        EXPECT_FALSE(decoded);
        // The message has to name the offending member; a general failure text would not pass.
        EXPECT_TRUE(decoded.error().contains(QLatin1String(c.key))) << decoded.error().toStdString();
    }
}

TEST(RemoteControlInfo, CopiesCompareByEveryMember)
{
    const RemoteControlInfo source(QStringLiteral("RC-1"), 45, QStringLiteral("1.0.3"), QStringLiteral("B"));
    const struct {
        const char* property;
        QVariant value;
        // True for the two inputs of the combined text: build 46 turns "1.0.3 (45)" into "1.0.3
        // (46)", while the id and the accessory do not appear in it.
        bool versionStringChanges;
    } cases[] = {
        {"id", QStringLiteral("RC-2"), false},
        {"firmwareBuildNumber", 46, true},
        {"firmwareVersion", QStringLiteral("1.0.4"), true},
        {"accessoryId", QStringLiteral("C"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.property);
        const std::unique_ptr<RemoteControlInfo> copy = source.copy();
        // Equality before the edit is what lets the later inequality be blamed on the one property
        // written.
        ASSERT_TRUE(copy->isEqual(source));
        EXPECT_EQ(copy->firmwareVersionString(), QStringLiteral("1.0.3 (45)"));
        QSignalSpy versionString(copy.get(), &RemoteControlInfo::firmwareVersionStringChanged);
        // setProperty returns true only for a declared property that accepts the value, so a
        // misspelled name in the table stops the test here.
        ASSERT_TRUE(copy->setProperty(c.property, c.value));
        EXPECT_FALSE(copy->isEqual(source));
        EXPECT_EQ(versionString.count(), c.versionStringChanges ? 1 : 0);
        EXPECT_EQ(source.property(c.property) == c.value, false) << "the source changed with its copy";
    }
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
