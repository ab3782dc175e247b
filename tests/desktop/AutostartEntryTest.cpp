/*
 * Checks that a login entry on disk is read back with the right status, whoever wrote it. Entries
 * reach the disk in two ways: registerEntry() writes them, or writeEntry() puts hand-made text at
 * the same path. Then status() judges the file, not the object that asks. The base fixture points
 * the config home at a temporary folder, so the user's own start-up entries are never touched.
 */
#include "desktop/AutostartEntry.h"

#include "tests/desktop/AutostartFolder.h"
#include "tests/desktop/ValidDesktopEntry.h"

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

class AutostartEntryTest : public AutostartFolder {
protected:
    // Stands in for the desktop or the user editing the file. The QFile closes when it goes out of
    // scope, so the text is on disk before the caller asks for a status. A failed ASSERT leaves
    // only this helper, not the calling test.
    void writeEntry(const QString& text)
    {
        QDir().mkpath(AutostartEntry::folder());
        QFile file(entry().path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }
    // The default program does not exist. A status of enabled from such an entry can therefore
    // only come from the Exec line in the file.
    AutostartEntry entry(const QString& program = QStringLiteral("/nonexistent/lumidock")) const
    {
        return AutostartEntry(QStringLiteral("com.example.Test"), QStringLiteral("Test"), program);
    }
};

TEST_F(AutostartEntryTest, WrittenEntryIsValidAndNamesTheProgramExactly)
{
    // Paths that need the Exec line's quoting and both levels of escaping.
    const QString programs[] = {
        QStringLiteral("plain/lumidock"),
        QStringLiteral("with space/lumidock"),
        QStringLiteral("quote\"back`tick$dollar/lumidock"),
        QStringLiteral("back\\slash 100%/lumidock"),
    };
    for (const QString& relative : programs) {
        SCOPED_TRACE(relative.toStdString());
        // The program has to exist on disk, because an entry whose program is missing reads as
        // notFound.
        const QString program = makeProgram(relative);
        const AutostartEntry written(QStringLiteral("com.example.Test"), QStringLiteral("Test"), program,
                                     {QStringLiteral("--login-item")});
        ASSERT_EQ(written.registerEntry(), std::nullopt);
        expectValidDesktopEntry(written.path());
        // The status reads the file back as the desktop would and finds the program there.
        EXPECT_EQ(written.status(), AutostartEntry::Status::enabled);
    }
}

TEST_F(AutostartEntryTest, RemovedEntryIsNotRegistered)
{
    const AutostartEntry written = entry(makeProgram(QStringLiteral("lumidock")));
    ASSERT_EQ(written.registerEntry(), std::nullopt);
    ASSERT_EQ(written.unregisterEntry(), std::nullopt);
    EXPECT_FALSE(QFile::exists(written.path()));
    EXPECT_EQ(written.status(), AutostartEntry::Status::notRegistered);
    // Removing an entry that is already gone counts as success, not as an error.
    EXPECT_EQ(written.unregisterEntry(), std::nullopt);
}

TEST_F(AutostartEntryTest, StatusOfEntriesTheDesktopChanged)
{
    const QString program = makeProgram(QStringLiteral("lumidock"));
    // In each text %1 stands for the real program's path. "Exec=%1-moved" thus names a file that
    // was never made and gives notFound, while Hidden=true under [Desktop Action x] belongs to
    // another group and leaves the entry enabled.
    const struct {
        QString text;
        AutostartEntry::Status status;
    } rows[] = {
        {QStringLiteral("[Desktop Entry]\nExec=%1\n"), AutostartEntry::Status::enabled},
        {QStringLiteral("[Desktop Entry]\nExec=\"%1\" --login-item\nHidden=true\n"),
         AutostartEntry::Status::notRegistered},
        {QStringLiteral("[Desktop Entry]\nExec=%1\nX-GNOME-Autostart-enabled=false\n"),
         AutostartEntry::Status::notRegistered},
        {QStringLiteral("[Desktop Entry]\nExec=%1\n[Desktop Action x]\nHidden=true\n"),
         AutostartEntry::Status::enabled},
        {QStringLiteral("[Desktop Entry]\nExec=%1-moved\n"), AutostartEntry::Status::notFound},
        {QStringLiteral("[Desktop Entry]\nName=no program\n"), AutostartEntry::Status::notFound},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        // replace() changes the string it is called on, so the const row's text is copied first.
        // Opening with WriteOnly truncates the file, so nothing of the previous row remains.
        writeEntry(QString(row.text).replace(QStringLiteral("%1"), program));
        EXPECT_EQ(entry().status(), row.status);
    }
}

TEST_F(AutostartEntryTest, FailuresAreReportedNotHidden)
{
    // A line break would end the Exec line early and start a key of its own.
    EXPECT_NE(entry(QStringLiteral("/opt/a\nHidden=true")).registerEntry(), std::nullopt);
    EXPECT_FALSE(QFile::exists(entry().path()));

    // Something in the way of the autostart folder.
    QDir().mkpath(configHome());
    // A plain file where the folder should be makes creating the folder fail. The config home has
    // to exist first, or the blocker itself could not be created.
    QFile blocker(AutostartEntry::folder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const std::optional<QString> error = entry(makeProgram(QStringLiteral("lumidock"))).registerEntry();
    ASSERT_NE(error, std::nullopt);
    EXPECT_TRUE(error->contains(AutostartEntry::folder()));
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
