#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

// A temporary $XDG_DATA_HOME and two $XDG_DATA_DIRS, so that every applications folder the desktop searches is the
// test's own.
class ApplicationsFolders : public ::testing::Test {
protected:
    static constexpr const char* kIdentifier = "com.example.Test";

    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        m_saved = {saved("XDG_DATA_HOME"), saved("XDG_DATA_DIRS")};
        qputenv("XDG_DATA_HOME", dataHome().toUtf8());
        qputenv("XDG_DATA_DIRS", (dataDir(0) + QLatin1Char(':') + dataDir(1)).toUtf8());
    }
    void TearDown() override
    {
        restore("XDG_DATA_HOME", m_saved.first);
        restore("XDG_DATA_DIRS", m_saved.second);
    }

    QString dataHome() const { return m_root.filePath(QStringLiteral("home")); }
    QString dataDir(int index) const { return m_root.filePath(QStringLiteral("dir%1").arg(index)); }

    // An entry file <name>.desktop in the applications folder of the data folder.
    static void placeEntry(const QString& dataFolder, const QString& name)
    {
        QDir().mkpath(dataFolder + QStringLiteral("/applications"));
        QFile file(dataFolder + QStringLiteral("/applications/") + name + QStringLiteral(".desktop"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\nType=Application\nName=Other\nExec=other\n");
    }

    // The data home's applications folder made impossible to create: a file stands where it should be.
    void blockApplicationsFolder() const
    {
        const QString folder = dataHome() + QStringLiteral("/applications");
        QDir(folder).removeRecursively();
        QDir().mkpath(dataHome());
        QFile blocker(folder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }

private:
    static std::optional<QByteArray> saved(const char* name)
    {
        return qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
    }
    static void restore(const char* name, const std::optional<QByteArray>& value)
    {
        if (value) {
            qputenv(name, *value);
        } else {
            qunsetenv(name);
        }
    }

    QTemporaryDir m_root;
    std::pair<std::optional<QByteArray>, std::optional<QByteArray>> m_saved;
};
