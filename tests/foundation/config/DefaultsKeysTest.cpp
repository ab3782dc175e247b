/*
 * Checks the table of settings keys: that names and keys map to each other one to one, that the
 * shipped Defaults.plist agrees with the table in names, types and values, and that reader rules
 * accept the right ranges. The last tests cover keys built from a device's serial number, which is
 * percent-encoded before it is appended. The comparison with the shipped file builds on the first
 * test, since its size check needs the table's names to be unique.
 */
#include "foundation/config/DefaultsKeys.h"
#include "foundation/config/PropertyList.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

TEST(DefaultsKeysTest, EveryKeyHasOneEntryFoundByItsExactName)
{
    QSet<QString> names;
    for (const DefaultsKeyEntry& entry : DefaultsKeys::table()) {
        SCOPED_TRACE(QString(entry.name).toStdString());
        EXPECT_EQ(DefaultsKeys::entry(entry.key).name, entry.name);
        EXPECT_EQ(DefaultsKeys::fromName(QString(entry.name)), entry.key);
        EXPECT_FALSE(names.contains(entry.name));
        names.insert(entry.name);
    }
    // Relies on the enumerators being numbered from 0 without gaps and on this one being the last.
    // A key added after it has to take its place here.
    EXPECT_EQ(names.size(), static_cast<qsizetype>(DefaultsKey::velbrinTrackingDisabled) + 1);
}

TEST(DefaultsKeysTest, NamesCompareExactly)
{
    // The stored name can differ from the enumerator: legacyLauncherDefaultsKey is found as
    // shouldLaunchOnLogin, and its own name is not accepted. Letter case and a trailing space
    // count as well.
    const std::vector<std::pair<QString, std::optional<DefaultsKey>>> cases = {
        {QStringLiteral("LinkAccessoryControls"), DefaultsKey::linkAccessoryControls},
        {QStringLiteral("linkAccessoryControls"), std::nullopt},
        {QStringLiteral("shouldLaunchOnLogin"), DefaultsKey::legacyLauncherDefaultsKey},
        {QStringLiteral("legacyLauncherDefaultsKey"), std::nullopt},
        {QStringLiteral("HiddenDeviceIdentifiers"), DefaultsKey::hiddenDeviceIdentifiers},
        {QStringLiteral("debug"), DefaultsKey::debug},
        {QStringLiteral("Debug"), std::nullopt},
        {QStringLiteral("debug "), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(DefaultsKeys::fromName(text), expected) << text.toStdString();
    }
}

// Compares the exact stored type, not whether the value could be converted: an integer does not
// pass as a number, nor a 32-bit int as an integer.
bool hasType(const QVariant& value, DefaultsValueType type)
{
    // An empty list passes for either element type, because all_of is true when there is nothing
    // to check.
    const auto allOf = [&](QMetaType::Type element) {
        const QVariantList list = value.toList();
        return value.typeId() == QMetaType::QVariantList &&
               std::all_of(list.begin(), list.end(), [&](const QVariant& v) { return v.typeId() == element; });
    };
    switch (type) {
    case DefaultsValueType::boolean:
        return value.typeId() == QMetaType::Bool;
    case DefaultsValueType::integer:
        return value.typeId() == QMetaType::LongLong;
    case DefaultsValueType::number:
        return value.typeId() == QMetaType::Double;
    case DefaultsValueType::text:
        return value.typeId() == QMetaType::QString;
    case DefaultsValueType::date:
        return value.typeId() == QMetaType::QDateTime;
    case DefaultsValueType::integerList:
        return allOf(QMetaType::LongLong);
    case DefaultsValueType::textList:
        return allOf(QMetaType::QString);
    case DefaultsValueType::dictionary:
        return value.typeId() == QMetaType::QVariantMap;
    }
    // Reached only by a value outside the enumeration. The switch has no default, so a compiler
    // can warn when a new type is not handled.
    return false;
}

// Every key always has a value: the shipped list registers each one, of the table's type, with the table's value,
// and nothing else.
TEST(DefaultsKeysTest, ShippedDefaultsMatchTheTable)
{
    // The variable must name the source root. If it is unset, the path becomes
    // /resources/Defaults.plist, which the assertion below prints when reading fails.
    const QString path = qEnvironmentVariable("LUMIDOCK_TEST_SOURCE_DIR") + QStringLiteral("/resources/Defaults.plist");
    const std::optional<QVariantMap> shipped = PropertyList::readDictionary(path);
    ASSERT_TRUE(shipped.has_value()) << path.toStdString();
    for (const DefaultsKeyEntry& entry : DefaultsKeys::table()) {
        SCOPED_TRACE(QString(entry.name).toStdString());
        ASSERT_TRUE(shipped->contains(entry.name));
        const QVariant value = shipped->value(entry.name);
        // Types are checked apart from values, because QVariant compares numbers across types: an
        // integer 1 equals a double 1.0.
        EXPECT_TRUE(hasType(value, entry.type));
        EXPECT_TRUE(hasType(entry.registeredDefault, entry.type));
        EXPECT_EQ(value, entry.registeredDefault);
        if (entry.rule && entry.type != DefaultsValueType::dictionary) {
            EXPECT_TRUE(entry.rule->accepts(value.toDouble()));
        }
    }
    // Each table name was found above and the names are distinct, so equal sizes mean the file has
    // no extra entries.
    EXPECT_EQ(shipped->size(), static_cast<qsizetype>(DefaultsKeys::table().size()));
}

TEST(DefaultsKeysTest, ReaderRulesBoundThePingValues)
{
    // The dereference needs the entry to have a rule; these keys must keep theirs.
    const DefaultsReaderRule timeout = *DefaultsKeys::entry(DefaultsKey::pingTimeout).rule;
    const DefaultsReaderRule threshold = *DefaultsKeys::entry(DefaultsKey::pingTimeoutInARowThreshold).rule;
    // Both ends of the timeout's checked range, 0.1 and 60, are accepted, while 0 and 60.01 are
    // refused. The threshold refuses 0 and 16. The fallbacks, 1 and 3, lie inside the accepted
    // values of the shipped defaults' rules.
    EXPECT_TRUE(timeout.accepts(0.1));
    EXPECT_TRUE(timeout.accepts(60.0));
    EXPECT_FALSE(timeout.accepts(0.0));
    EXPECT_FALSE(timeout.accepts(60.01));
    EXPECT_EQ(timeout.fallback, 1.0);
    EXPECT_FALSE(threshold.accepts(0));
    EXPECT_FALSE(threshold.accepts(16));
    EXPECT_EQ(threshold.fallback, 3.0);
    EXPECT_EQ(DefaultsKeys::entry(DefaultsKey::accessoryInfoPollIntervals).rule->fallback, 10.0);
}

TEST(DefaultsKeysTest, SerialNumbersNeverReachOutOfTheirKey)
{
    // Letters, digits, hyphen, dot and underscore stay as they are; the other characters shown
    // become percent codes of their UTF-8 bytes, so é turns into two codes. The percent sign is
    // encoded too, which keeps a serial containing the text %2F apart from one containing a slash.
    // An empty serial leaves just the prefix.
    const std::vector<std::pair<QString, QString>> cases = {
        {QStringLiteral("CW12AB-3.4_x"), QStringLiteral("lastMeasuredLuxValue_CW12AB-3.4_x")},
        {QStringLiteral("a/b\\c"), QStringLiteral("lastMeasuredLuxValue_a%2Fb%5Cc")},
        {QStringLiteral("x=y;[z] %~"), QStringLiteral("lastMeasuredLuxValue_x%3Dy%3B%5Bz%5D%20%25%7E")},
        {QStringLiteral("é"), QStringLiteral("lastMeasuredLuxValue_%C3%A9")},
        {QString(), QStringLiteral("lastMeasuredLuxValue_")},
    };
    for (const auto& [serial, key] : cases) {
        EXPECT_EQ(DefaultsKeys::lastMeasuredLuxValueKey(serial), key) << serial.toStdString();
    }
}

TEST(DefaultsKeysTest, FavouritesKeysRestrictTheSerialNumberAlike)
{
    // The slash must come out as %2F in all four keys, matching the lux key above.
    const QString serial = QStringLiteral("S/1");
    EXPECT_EQ(DefaultsKeys::favoriteScenesKey(serial), QStringLiteral("favoriteScenes_S%2F1"));
    EXPECT_EQ(DefaultsKeys::loadedDefaultScenesKey(serial), QStringLiteral("loadedDefaultScenes_S%2F1"));
    EXPECT_EQ(DefaultsKeys::unreadableFavoriteScenesKey(serial), QStringLiteral("unreadableFavoriteScenes_S%2F1"));
    EXPECT_EQ(DefaultsKeys::favoriteColorsKey(serial), QStringLiteral("favoriteColors_S%2F1"));
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
