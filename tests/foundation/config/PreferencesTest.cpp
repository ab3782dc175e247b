/*
 * Checks typed reads and writes of preferences, the reset of the two alert flags, and observation
 * of single keys. m_preferences addresses values by DefaultsKey, while m_defaults.store() reaches
 * the same values by key text, so a write through one shows through the other. The fixture's store
 * has registered defaults, which the tests expect before anything is stored and again once a
 * stored value is removed. A TestDefaultsStore made inside a test has nothing registered and shows
 * what absent values read as.
 */
#include "foundation/config/Preferences.h"
#include "foundation/config/DefaultsKeys.h"
#include "platform/UserDefaults.h"
#include "tests/support/TableDefaultsStore.h"

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

using PreferencesTest = TableDefaultsStore;

TEST_F(PreferencesTest, ResetHiddenWarningsForgetsOnlyTheTwoAlerts)
{
    // The two alerts must stay first: the loop at the end starts at index 2 and takes the rest for
    // flags the reset has to leave alone.
    const std::vector<DefaultsKey> flags = {DefaultsKey::hideDeleteColorAlert, DefaultsKey::hideDeleteSceneAlert,
                                            DefaultsKey::linkAccessoryControls, DefaultsKey::batterySettingsHidden,
                                            DefaultsKey::debug};
    for (DefaultsKey key : flags) {
        m_preferences.setValue(key, true);
    }
    QStringList changed;
    // Connected only after the flags are set, so that the list holds just the signals of the
    // reset.
    QObject::connect(&m_defaults.store(), &UserDefaults::valueChanged,
                     [&](const QString& key) { changed.append(key); });

    m_preferences.resetHiddenWarnings();

    // The list compares in order and with repeats, so a second signal for a key or one for another
    // key fails here.
    EXPECT_EQ(changed, (QStringList{QStringLiteral("hideDeleteColorAlert"), QStringLiteral("hideDeleteSceneAlert")}));
    EXPECT_FALSE(m_preferences.boolValue(DefaultsKey::hideDeleteColorAlert));
    EXPECT_FALSE(m_preferences.boolValue(DefaultsKey::hideDeleteSceneAlert));
    for (size_t i = 2; i < flags.size(); ++i) {
        EXPECT_TRUE(m_preferences.boolValue(flags[i])) << DefaultsKeys::name(flags[i]).toStdString();
    }
}

TEST_F(PreferencesTest, TypedReadsUseTheKeysText)
{
    // Nothing is stored yet, so these are registered defaults. The text reads as an empty string,
    // which is a value and not std::nullopt.
    EXPECT_EQ(m_preferences.integerValue(DefaultsKey::wifiConnectionBehaviorForSetup), 1);
    EXPECT_DOUBLE_EQ(m_preferences.doubleValue(DefaultsKey::pingTimeout), 1.0);
    EXPECT_EQ(m_preferences.stringValue(DefaultsKey::lastReviewRequestAppVersion), QString());

    m_preferences.setValue(DefaultsKey::linkAccessoryControls, true);
    // The stored name begins with a capital, unlike the enumerator, so this read fails if the
    // key's text changes.
    EXPECT_TRUE(m_defaults.store().boolValue(QStringLiteral("LinkAccessoryControls")));
    m_preferences.setValue(DefaultsKey::lastReviewRequestAppVersion, QStringLiteral("1.2 (3)"));
    EXPECT_EQ(m_preferences.stringValue(DefaultsKey::lastReviewRequestAppVersion), QStringLiteral("1.2 (3)"));

    // Storing nothing removes the user's value: the registered default shows again.
    m_preferences.setValue(DefaultsKey::linkAccessoryControls, QVariant());
    EXPECT_FALSE(m_preferences.boolValue(DefaultsKey::linkAccessoryControls));
}

TEST_F(PreferencesTest, DateIsOnlyADateWhenOneIsStored)
{
    const QDateTime moment(QDate(2026, 3, 1), QTime(14, 5, 9), Qt::UTC);
    m_preferences.setValue(DefaultsKey::lastReviewRequestDate, moment);
    EXPECT_EQ(m_preferences.dateValue(DefaultsKey::lastReviewRequestDate), moment);

    m_preferences.setValue(DefaultsKey::lastReviewRequestDate, QStringLiteral("yesterday"));
    // A stored text that is no date reads as absent, not as an invalid QDateTime.
    EXPECT_EQ(m_preferences.dateValue(DefaultsKey::lastReviewRequestDate), std::nullopt);

    // A store with nothing registered has no value at all.
    TestDefaultsStore empty;
    EXPECT_EQ(empty.preferences().dateValue(DefaultsKey::lastReviewRequestDate), std::nullopt);
    EXPECT_EQ(empty.preferences().stringValue(DefaultsKey::lastReviewRequestAppVersion), std::nullopt);
}

TEST_F(PreferencesTest, AnObserverHearsOnlyItsOwnKey)
{
    QObject context;
    int timeoutChanges = 0;
    m_preferences.observe(DefaultsKey::httpRequestTimeout, &context, [&timeoutChanges] { ++timeoutChanges; });

    m_preferences.setValue(DefaultsKey::pingTimeout, 2.0);
    m_preferences.setValue(DefaultsKey::httpRequestTimeout, 3.0);
    m_preferences.setValue(DefaultsKey::httpRequestTimeout, QVariant());
    // Storing 3.0 counts once and removing it counts again; the write to pingTimeout adds nothing.
    EXPECT_EQ(timeoutChanges, 2);
    EXPECT_EQ(m_preferences.seconds(DefaultsKey::httpRequestTimeout), std::chrono::duration<double>(10.0));

    // The observation ends with its context.
    {
        QObject shortLived;
        m_preferences.observe(DefaultsKey::httpRequestTimeout, &shortLived, [&timeoutChanges] { ++timeoutChanges; });
    }
    m_preferences.setValue(DefaultsKey::httpRequestTimeout, 4.0);
    // Only the first observer is left to hear this write, so 2 becomes 3; with the second still
    // connected it would be 4.
    EXPECT_EQ(timeoutChanges, 3);
}

TEST_F(PreferencesTest, ListsAndDictionariesReadInTheirTableType)
{
    EXPECT_EQ(m_preferences.stringList(DefaultsKey::hiddenDeviceIdentifiers), QStringList());
    m_preferences.setValue(DefaultsKey::hiddenDeviceIdentifiers, QStringList{QStringLiteral("SN-1")});
    EXPECT_EQ(m_preferences.stringList(DefaultsKey::hiddenDeviceIdentifiers), QStringList{QStringLiteral("SN-1")});
    // Without anything registered or stored there is no list at all, which differs from an empty one.
    TestDefaultsStore empty;
    EXPECT_EQ(empty.preferences().stringList(DefaultsKey::hiddenDeviceIdentifiers), std::nullopt);
    // A dictionary has no absent state: with nothing registered it reads as an empty map.
    EXPECT_TRUE(empty.preferences().dictionary(DefaultsKey::customDeviceNames).isEmpty());
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
