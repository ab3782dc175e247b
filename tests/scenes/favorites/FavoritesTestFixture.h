#pragma once

#include "platform/NotificationCenter.h"
#include "platform/SystemClock.h"
#include "platform/UserDefaults.h"
#include "scenes/favorites/FavoritesStorage.h"
#include "scenes/scripts/SceneScriptCatalog.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// Scripts that a test says are installed.
class FixedSceneScripts final : public SceneScriptCatalog {
public:
    QList<SceneInfo> availableScenes() const override
    {
        QList<SceneInfo> sorted = scripts;
        std::sort(sorted.begin(), sorted.end(), [](const SceneInfo& a, const SceneInfo& b) { return a.name < b.name; });
        return sorted;
    }
    QStringList sceneIdentifiers() const override
    {
        QStringList identifiers;
        for (const SceneInfo& script : scripts) {
            identifiers.append(script.identifier);
        }
        return identifiers;
    }

    QList<SceneInfo> scripts;
};

// The array of a shipped favourites file, read from the source tree as any reader of the file would.
inline Json shippedArray(const char* fileName)
{
    QFile file(QStringLiteral(LUMIDOCK_RESOURCES_DIR "/") + QLatin1String(fileName));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << fileName;
    return JsonCoding::parse(file.readAll()).value_or(Json::array());
}

// User defaults in a settings file of a temporary folder that a test can reopen, as after a restart, and a count of
// the favourites' change notifications by serial number.
class FavoritesTestFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        restartDefaults();
        m_notificationCenter.addObserver(
            FavoritesStorage::favoritesDidChange, nullptr, nullptr,
            [this](const NotificationCenter::Notification& notification) {
                m_changes.append(notification.userInfo.value(FavoritesStorage::serialNumberKey).toString());
            });
    }

    // Drops the store object and reads the settings file anew.
    void restartDefaults()
    {
        m_defaults.reset();
        m_defaults = std::make_unique<UserDefaults>(m_folder.filePath(QStringLiteral("defaults.conf")), m_clock);
        m_writes = std::make_unique<QSignalSpy>(m_defaults.get(), &UserDefaults::valueChanged);
    }

    QTemporaryDir m_folder;
    SystemClock m_clock;
    std::unique_ptr<UserDefaults> m_defaults;
    std::unique_ptr<QSignalSpy> m_writes;
    NotificationCenter m_notificationCenter;
    QStringList m_changes;
};
