#include "foundation/config/Preferences.h"
#include "foundation/config/DefaultsKeys.h"
#include "platform/UserDefaults.h"
#include "tests/support/TableDefaultsStore.h"

#include <gtest/gtest.h>

namespace {

using PreferencesTest = TableDefaultsStore;

TEST_F(PreferencesTest, ResetHiddenWarningsForgetsOnlyTheTwoAlerts)
{
    const std::vector<DefaultsKey> flags = {DefaultsKey::hideDeleteColorAlert, DefaultsKey::hideDeleteSceneAlert,
                                            DefaultsKey::linkAccessoryControls, DefaultsKey::batterySettingsHidden,
                                            DefaultsKey::debug};
    for (DefaultsKey key : flags) {
        Preferences::setValue(key, true);
    }
    QStringList changed;
    QObject::connect(&UserDefaults::standard(), &UserDefaults::valueChanged,
                     [&](const QString& key) { changed.append(key); });

    Preferences::resetHiddenWarnings();

    EXPECT_EQ(changed, (QStringList{QStringLiteral("hideDeleteColorAlert"), QStringLiteral("hideDeleteSceneAlert")}));
    EXPECT_FALSE(Preferences::boolValue(DefaultsKey::hideDeleteColorAlert));
    EXPECT_FALSE(Preferences::boolValue(DefaultsKey::hideDeleteSceneAlert));
    for (size_t i = 2; i < flags.size(); ++i) {
        EXPECT_TRUE(Preferences::boolValue(flags[i])) << DefaultsKeys::name(flags[i]).toStdString();
    }
}

TEST_F(PreferencesTest, TypedReadsUseTheKeysText)
{
    EXPECT_EQ(Preferences::integerValue(DefaultsKey::wifiConnectionBehaviorForSetup), 1);
    EXPECT_DOUBLE_EQ(Preferences::doubleValue(DefaultsKey::pingTimeout), 1.0);
    EXPECT_EQ(Preferences::stringValue(DefaultsKey::lastReviewRequestAppVersion), QString());

    Preferences::setValue(DefaultsKey::linkAccessoryControls, true);
    EXPECT_TRUE(UserDefaults::standard().boolValue(QStringLiteral("LinkAccessoryControls")));
    Preferences::setValue(DefaultsKey::lastReviewRequestAppVersion, QStringLiteral("1.2 (3)"));
    EXPECT_EQ(Preferences::stringValue(DefaultsKey::lastReviewRequestAppVersion), QStringLiteral("1.2 (3)"));

    // Storing nothing removes the user's value: the registered default shows again.
    Preferences::setValue(DefaultsKey::linkAccessoryControls, QVariant());
    EXPECT_FALSE(Preferences::boolValue(DefaultsKey::linkAccessoryControls));
}

TEST_F(PreferencesTest, DateIsOnlyADateWhenOneIsStored)
{
    const QDateTime moment(QDate(2026, 3, 1), QTime(14, 5, 9), Qt::UTC);
    Preferences::setValue(DefaultsKey::lastReviewRequestDate, moment);
    EXPECT_EQ(Preferences::dateValue(DefaultsKey::lastReviewRequestDate), moment);

    Preferences::setValue(DefaultsKey::lastReviewRequestDate, QStringLiteral("yesterday"));
    EXPECT_EQ(Preferences::dateValue(DefaultsKey::lastReviewRequestDate), std::nullopt);

    // A store with nothing registered has no value at all.
    UserDefaults::setStandard(std::make_unique<UserDefaults>(m_folder.filePath(QStringLiteral("empty.conf"))));
    EXPECT_EQ(Preferences::dateValue(DefaultsKey::lastReviewRequestDate), std::nullopt);
    EXPECT_EQ(Preferences::stringValue(DefaultsKey::lastReviewRequestAppVersion), std::nullopt);
}

TEST_F(PreferencesTest, AnObserverHearsOnlyItsOwnKey)
{
    QObject context;
    int timeoutChanges = 0;
    Preferences::observe(DefaultsKey::httpRequestTimeout, &context, [&timeoutChanges] { ++timeoutChanges; });

    Preferences::setValue(DefaultsKey::pingTimeout, 2.0);
    Preferences::setValue(DefaultsKey::httpRequestTimeout, 3.0);
    Preferences::setValue(DefaultsKey::httpRequestTimeout, QVariant());
    EXPECT_EQ(timeoutChanges, 2);
    EXPECT_EQ(Preferences::seconds(DefaultsKey::httpRequestTimeout), std::chrono::duration<double>(10.0));

    // The observation ends with its context.
    {
        QObject shortLived;
        Preferences::observe(DefaultsKey::httpRequestTimeout, &shortLived, [&timeoutChanges] { ++timeoutChanges; });
    }
    Preferences::setValue(DefaultsKey::httpRequestTimeout, 4.0);
    EXPECT_EQ(timeoutChanges, 3);
}

TEST_F(PreferencesTest, ListsAndDictionariesReadInTheirTableType)
{
    EXPECT_EQ(Preferences::stringList(DefaultsKey::hiddenDeviceIdentifiers), QStringList());
    Preferences::setValue(DefaultsKey::hiddenDeviceIdentifiers, QStringList{QStringLiteral("SN-1")});
    EXPECT_EQ(Preferences::stringList(DefaultsKey::hiddenDeviceIdentifiers), QStringList{QStringLiteral("SN-1")});
    // Without anything registered or stored there is no list at all, which differs from an empty one.
    UserDefaults::setStandard(std::make_unique<UserDefaults>(m_folder.filePath(QStringLiteral("empty.conf"))));
    EXPECT_EQ(Preferences::stringList(DefaultsKey::hiddenDeviceIdentifiers), std::nullopt);
    EXPECT_TRUE(Preferences::dictionary(DefaultsKey::customDeviceNames).isEmpty());
}

} // namespace
