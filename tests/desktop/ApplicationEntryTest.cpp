/*
 * Checks how an application entry is found, written and refused, using real files under the
 * temporary data folders that the fixture puts in the environment. The tests build entries from
 * the shipped desktop file and a small icon, call install() or isInstalled(), then compare the
 * returned error or the files on disk. The shipped file is read through LUMIDOCK_TEST_SOURCE_DIR,
 * so that variable has to point at the source tree before the tests run.
 */
#include "desktop/ApplicationEntry.h"

#include "tests/desktop/ApplicationsFolders.h"
#include "tests/desktop/ValidDesktopEntry.h"

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

QString readAll(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as an empty string, so a wrong source folder shows up in
    // the tests as a failed contains() assertion.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The entry the program installs, as the tests' source tree holds it.
QString shippedEntry()
{
    return readAll(qEnvironmentVariable("LUMIDOCK_TEST_SOURCE_DIR") +
                   QStringLiteral("/resources/desktop/com.trandel.AccessoryLumidock.desktop"));
}

// A scalable icon, as the program ships one.
const QString shippedIcon =
    QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"128\" height=\"128\"/>\n");

class ApplicationEntryTest : public ApplicationsFolders {
protected:
    // Each call builds a fresh object under the test identifier rather than the shipped one, so
    // expected file names start with com.example.Test.
    ApplicationEntry entry(const QString& program = QStringLiteral("/opt/build/lumidock")) const
    {
        return ApplicationEntry(QString::fromLatin1(kIdentifier), shippedEntry(), program, shippedIcon);
    }
};

TEST_F(ApplicationEntryTest, InstalledWhereverTheDesktopLooks)
{
    enum class Where { nowhere, dataHome, secondDataDir };
    struct Case {
        const char* name;
        Where where;
        const char* identifier;
        bool installed;
    };
    const Case cases[] = {
        {"nowhere", Where::nowhere, kIdentifier, false},
        {"data home", Where::dataHome, kIdentifier, true},
        {"second data folder", Where::secondDataDir, kIdentifier, true},
        {"another application's entry", Where::secondDataDir, "com.example.Other", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one temporary root, so every folder is emptied first. Otherwise the
        // com.example.Test entry placed by the second and third cases would still be found in the
        // fourth, which expects false.
        for (const QString& folder : {dataHome(), dataDir(0), dataDir(1)}) {
            QDir(folder).removeRecursively();
        }
        if (c.where != Where::nowhere) {
            placeEntry(c.where == Where::dataHome ? dataHome() : dataDir(1), QString::fromLatin1(c.identifier));
        }
        EXPECT_EQ(entry().isInstalled(), c.installed);
    }
}

TEST_F(ApplicationEntryTest, InstallWritesTheShippedEntryNamingTheProgram)
{
    const QString shipped = shippedEntry();
    // The replacement further down relies on this exact line; if it were absent, replace() would
    // change nothing and the expected text would not name the program.
    ASSERT_TRUE(shipped.contains(QStringLiteral("\nExec=lumidock\n")));
    // The space in this path is deliberate: it makes the written Exec value need double quotes.
    const ApplicationEntry written = entry(QStringLiteral("/opt/my build/lumidock"));

    ASSERT_EQ(written.install(), std::nullopt);

    EXPECT_EQ(written.path(), dataHome() + QStringLiteral("/applications/com.example.Test.desktop"));
    expectValidDesktopEntry(written.path());
    // Name, comment, icon and categories stay the shipped ones; only the program differs.
    QString expected = shipped;
    expected.replace(QStringLiteral("\nExec=lumidock\n"), QStringLiteral("\nExec=\"/opt/my build/lumidock\"\n"));
    EXPECT_EQ(readAll(written.path()), expected);
    EXPECT_TRUE(written.isInstalled());
}

// The entry names its icon by the identifier: the icon goes into the user's hicolor theme, which every desktop
// searches, unless the user has an icon of that name there already.
TEST_F(ApplicationEntryTest, InstallPutsTheIconIntoTheUsersIconTheme)
{
    ASSERT_TRUE(shippedEntry().contains(QStringLiteral("\nIcon=com.trandel.AccessoryLumidock\n")));
    const ApplicationEntry written = entry();
    EXPECT_EQ(written.iconPath(), dataHome() + QStringLiteral("/icons/hicolor/scalable/apps/com.example.Test.svg"));
    ASSERT_EQ(written.install(), std::nullopt);
    EXPECT_EQ(readAll(written.iconPath()), shippedIcon);

    const QString usersOwn = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\"><!-- mine --></svg>");
    QFile icon(written.iconPath());
    // Truncating removes the icon written by the first install, so the file holds only the user's
    // text when the second install runs.
    ASSERT_TRUE(icon.open(QIODevice::WriteOnly | QIODevice::Truncate));
    icon.write(usersOwn.toUtf8());
    icon.close();
    ASSERT_EQ(written.install(), std::nullopt);
    EXPECT_EQ(readAll(written.iconPath()), usersOwn) << "the user's icon stays";
}

TEST_F(ApplicationEntryTest, FailuresAreReportedAndWriteNothing)
{
    // The line break in the program path has to make install() return a message, and no entry file
    // may be left behind.
    const std::optional<QString> unwritableProgram = entry(QStringLiteral("/opt/line\nbreak/lumidock")).install();
    ASSERT_NE(unwritableProgram, std::nullopt);
    EXPECT_TRUE(unwritableProgram->contains(QStringLiteral("cannot be written in a desktop entry")));
    EXPECT_FALSE(QFile::exists(entry().path()));

    // Blocking comes after the check above because it deletes the applications folder, which would
    // also remove any entry the first install had wrongly written.
    blockApplicationsFolder();
    const std::optional<QString> blocked = entry().install();
    ASSERT_NE(blocked, std::nullopt);
    EXPECT_EQ(*blocked, QStringLiteral("could not create the folder %1").arg(ApplicationEntry::folder()));
    EXPECT_FALSE(entry().isInstalled());
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
