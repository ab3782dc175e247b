#include "foundation/config/SettingsFolder.h"
#include "platform/SystemClock.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
constexpr QFile::Permissions ownerFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

QFile::Permissions permissionsOf(const QString& path)
{
    // The user's and the others' bits only: Qt mirrors the owner's in its "user" flags.
    return QFileInfo(path).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
}

// The settings folder and file stay the user's alone, also after the store has saved over the file, and a folder an
// earlier run left open is narrowed.
TEST(SettingsFolderTest, FolderAndFileStayPrivateThroughSaves)
{
    for (const bool existedOpen : {false, true}) {
        SCOPED_TRACE(existedOpen);
        QTemporaryDir root;
        const QString folder = root.filePath(QStringLiteral("config/Lumidock"));
        const QString file = folder + QStringLiteral("/Lumidock.conf");
        if (existedOpen) {
            ASSERT_TRUE(QDir().mkpath(folder));
            ASSERT_TRUE(QFile::setPermissions(folder, ownerFolder | QFile::ReadOther | QFile::ExeOther));
        }

        ASSERT_TRUE(SettingsFolder::preparePrivate(file));
        {
            SystemClock clock;
            UserDefaults defaults(file, clock);
            defaults.setValue(QStringLiteral("CustomDeviceNames"), QStringLiteral("Desk"));
            defaults.sync();
        }
        EXPECT_EQ(permissionsOf(folder), ownerFolder);
        EXPECT_EQ(permissionsOf(file), ownerOnly);
        EXPECT_GT(QFileInfo(file).size(), 0);
    }
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
