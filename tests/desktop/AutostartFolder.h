#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A temporary $XDG_CONFIG_HOME (so the autostart folder is the test's own) and a folder for stand-in programs.
class AutostartFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        m_savedConfigHome = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
    }
    void TearDown() override { qputenv("XDG_CONFIG_HOME", m_savedConfigHome); }

    // An executable file at the relative path inside the test's folder; returns its absolute path.
    QString makeProgram(const QString& relativePath)
    {
        const QString path = m_home.filePath(QStringLiteral("bin/") + relativePath);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    QString configHome() const { return m_home.filePath(QStringLiteral("config")); }

private:
    QTemporaryDir m_home;
    QByteArray m_savedConfigHome;
};
