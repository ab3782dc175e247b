/*
 * Checks how a DeviceContext is read from the files of a Linux system and from facts that come
 * from elsewhere, and which properties it gives. Most tests write a made-up set of files into a
 * temporary folder and have it read as if it were the root of the file system, with fixed facts
 * beside it, so the results hardly depend on the machine. The closing tests read the real computer
 * instead and can therefore check little more than that values are there, and that screens are
 * learned on the GUI thread alone.
 */
#include "telemetry/core/DeviceContext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <thread>

namespace {
namespace LUMIDOCK_UNITY_ID {

using Files = std::map<QString, QByteArray>;

// What does not come from files: kernel release, screens as width, height and count, number of
// cores, locale and time zone.
const DeviceContext::SystemFacts facts{
    QStringLiteral("6.1.0-18-amd64"), {3024, 1964, 2}, 8, QStringLiteral("de_CH"), QStringLiteral("Europe/Zurich")};

// A computer's files as they are in the places the context reads.
const Files laptop = {
    {QStringLiteral("etc/os-release"),
     "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\nID=debian\n"},
    {QStringLiteral("sys/class/dmi/id/product_name"), "ThinkPad X1 Carbon Gen 9\n"},
    {QStringLiteral("sys/class/dmi/id/sys_vendor"), "LENOVO\n"},
    {QStringLiteral("sys/class/dmi/id/chassis_type"), "10\n"},
    {QStringLiteral("proc/cpuinfo"), "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: 11th Gen Intel(R) "
                                     "Core(TM) i7-1185G7 @ 3.00GHz\n\nprocessor\t: 1\nmodel name\t: other\n"},
    {QStringLiteral("proc/meminfo"), "MemTotal:       16777216 kB\nMemFree:         1024 kB\n"},
    {QStringLiteral("sys/bus/pci/devices/0000:00:00.0/class"), "0x060000\n"},
    {QStringLiteral("sys/bus/pci/devices/0000:00:02.0/class"), "0x030000\n"},
    {QStringLiteral("sys/bus/pci/devices/0000:00:02.0/vendor"), "0x8086\n"},
    {QStringLiteral("sys/bus/pci/devices/0000:00:02.0/device"), "0x9a49\n"},
    {QStringLiteral("sys/bus/pci/devices/0000:01:00.0/class"), "0x030200\n"},
    {QStringLiteral("sys/bus/pci/devices/0000:01:00.0/vendor"), "0x10de\n"},
    {QStringLiteral("sys/bus/pci/devices/0000:01:00.0/device"), "0x1f95\n"},
};

// Turns a map of relative paths and contents into a context. Tests pass the laptop files as they
// are, a changed copy of them from laptopWith(), or just the few files a row needs, in which case
// all others are missing.
class DeviceContextTest : public ::testing::Test {
protected:
    // The context of a root folder that holds these files.
    DeviceContext contextOf(const Files& files)
    {
        // The folder is deleted when this function returns, so read() has to take all it needs
        // before that.
        QTemporaryDir root;
        for (const auto& [path, content] : files) {
            // Opening a file for writing creates the file but not the folders above it.
            QDir().mkpath(QFileInfo(root.filePath(path)).path());
            // Closed at the end of each pass, which writes the content out before read() opens the
            // file.
            QFile file(root.filePath(path));
            // An ASSERT would not compile here, because it returns without a value and this
            // function has to return a context.
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        return DeviceContext::read(root.path(), facts);
    }

    static Files laptopWith(const Files& changes)
    {
        // Works on a copy, as the laptop files are shared by all tests.
        Files files = laptop;
        for (const auto& [path, content] : changes) {
            // Replaces the content of a path that is already there; a plain insert would keep the
            // old one.
            files.insert_or_assign(path, content);
        }
        return files;
    }
};

TEST_F(DeviceContextTest, PropertiesOfAComputer)
{
    // Several values are derived. Version "12" is filled up to 12.0.0, and the processor name is
    // the first one listed, not "other". The graphics card is the first PCI device whose class
    // starts with 0x03, so 00:00.0 with 0x060000 is passed over and 00:02.0 is named by vendor and
    // device as 8086:9a49. Memory is 16777216 kB / 1024 = 16384, and chassis type 10 makes a
    // laptop. The architecture is the one the test was built for, so it is asked of Qt here.
    const PropertyMap expected = {
        {QStringLiteral("$os"), "Debian GNU/Linux"},
        {QStringLiteral("$os_version"), "12.0.0"},
        {QStringLiteral("os_version_major"), 12},
        {QStringLiteral("os_version_minor"), 0},
        {QStringLiteral("os_version_patch"), 0},
        {QStringLiteral("os_build"), "6.1.0-18-amd64"},
        {QStringLiteral("$model"), "ThinkPad X1 Carbon Gen 9"},
        {QStringLiteral("$manufacturer"), "LENOVO"},
        {QStringLiteral("processor_name"), "11th Gen Intel(R) Core(TM) i7-1185G7 @ 3.00GHz"},
        {QStringLiteral("primary_graphics_card_name"), "PCI 8086:9a49"},
        {QStringLiteral("ram_capacity"), 16384},
        {QStringLiteral("$screen_width"), 3024},
        {QStringLiteral("$screen_height"), 1964},
        {QStringLiteral("num_screens"), 2},
        {QStringLiteral("system_type"), "Laptop"},
        {QStringLiteral("cpu_architecture"), QSysInfo::buildCpuArchitecture()},
        {QStringLiteral("cpu_core_count"), 8},
        {QStringLiteral("locale"), "de_CH"},
        {QStringLiteral("timezone"), "Europe/Zurich"},
    };
    EXPECT_EQ(contextOf(laptop).properties(), expected);
}

TEST_F(DeviceContextTest, MissingAndOddFilesTakeTheirStandIns)
{
    // Each of these functions turns the fields a row is about into one text, mostly two fields
    // with a separator, so that a single expected text covers them and shows an empty one:
    // "|Unknown" is an empty model beside an unknown manufacturer.
    const auto os = [](const DeviceContext& c) { return c.osName + QLatin1Char(' ') + c.osVersion; };
    const auto model = [](const DeviceContext& c) { return c.mainboardModel + QLatin1Char('|') + c.manufacturer; };
    const auto processor = [](const DeviceContext& c) {
        return c.processorName + QLatin1Char('|') + c.primaryGraphicsCardName;
    };
    const auto system = [](const DeviceContext& c) { return c.systemType + QLatin1Char('|') + c.osBuild; };
    const auto memory = [](const DeviceContext& c) { return QString::number(c.ramCapacity); };

    // A missing model file gives an empty model, but one that cannot be decoded or holds only a
    // line end gives Unknown. Version numbers lose leading zeros and whatever follows them, so
    // 22.04.3"x becomes 22.4.3. The zero-byte row passes its length of 7, since the text would
    // otherwise end at the zero before it reached the file. Without a display controller the
    // processor's name stands in for the graphics card. 2047 kB is one mebibyte and a rest, which
    // is dropped.
    const struct {
        const char* name;
        Files files;
        std::function<QString(const DeviceContext&)> read;
        const char* expected;
    } cases[] = {
        {"nothing to read", {}, os, "Linux 0.0.0"},
        {"nothing to read", {}, model, "|Unknown"},
        {"nothing to read", {}, processor, "Unknown|Unknown"},
        {"nothing to read", {}, system, "Desktop|6.1.0-18-amd64"},
        {"nothing to read", {}, memory, "0"},
        {"os-release in usr/lib, single quotes and escapes",
         {{QStringLiteral("usr/lib/os-release"), "NAME='Arch Linux'\nVERSION_ID=\"22.04.3\\\"x\"\n"}},
         os,
         "Arch Linux 22.4.3"},
        {"version without digits", laptopWith({{QStringLiteral("etc/os-release"), "VERSION_ID=rolling\n"}}), os,
         "Linux 0.0.0"},
        {"model that is not UTF-8",
         laptopWith({{QStringLiteral("sys/class/dmi/id/product_name"), "X1\xff\n"},
                     {QStringLiteral("sys/class/dmi/id/sys_vendor"), "\n"}}),
         model, "Unknown|Unknown"},
        {"model cut at a zero byte",
         laptopWith({{QStringLiteral("sys/class/dmi/id/product_name"), QByteArray("X1\0junk", 7)}}), model,
         "X1|LENOVO"},
        {"no display controller",
         laptopWith({{QStringLiteral("sys/bus/pci/devices/0000:00:02.0/class"), "0x020000\n"},
                     {QStringLiteral("sys/bus/pci/devices/0000:01:00.0/class"), "0x010000\n"}}),
         processor, "11th Gen Intel(R) Core(TM) i7-1185G7 @ 3.00GHz|11th Gen Intel(R) Core(TM) i7-1185G7 @ 3.00GHz"},
        {"processor name that is not UTF-8",
         {{QStringLiteral("proc/cpuinfo"), "model name\t: \xc3\n"}},
         processor,
         "Unknown|Unknown"},
        {"desktop chassis", laptopWith({{QStringLiteral("sys/class/dmi/id/chassis_type"), "3\n"}}), system,
         "Desktop|6.1.0-18-amd64"},
        {"convertible chassis", laptopWith({{QStringLiteral("sys/class/dmi/id/chassis_type"), "31\n"}}), system,
         "Laptop|6.1.0-18-amd64"},
        {"memory not a number", {{QStringLiteral("proc/meminfo"), "MemTotal: lots\n"}}, memory, "0"},
        {"memory rounded down to whole mebibytes",
         {{QStringLiteral("proc/meminfo"), "MemTotal: 2047 kB\n"}},
         memory,
         "1"},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(entry.read(contextOf(entry.files)).toStdString(), entry.expected) << entry.name;
    }
}

TEST_F(DeviceContextTest, LocaleNamesLanguageAndRegion)
{
    // Language and region are joined by an underscore. The C locale, which Qt itself names "C", is
    // reported as plain "en".
    EXPECT_EQ(DeviceContext::SystemFacts::localeText(QLocale(QLocale::German, QLocale::Switzerland)),
              QStringLiteral("de_CH"));
    EXPECT_EQ(DeviceContext::SystemFacts::localeText(QLocale::c()), QStringLiteral("en"));
}

// The real computer: whatever it lacks, reading it gives a whole context.
TEST_F(DeviceContextTest, CurrentComputerIsRead)
{
    // The values differ from machine to machine, so only their presence is checked.
    const DeviceContext context = DeviceContext::current();
    EXPECT_FALSE(context.osName.isEmpty());
    EXPECT_FALSE(context.osBuild.isEmpty());
    EXPECT_GT(context.cpuCoreCount, 0);
    EXPECT_GT(context.ramCapacity, 0);
    EXPECT_GE(context.screens.count, 1); // the offscreen platform has one screen
    // The same 19 properties as for the made-up laptop: a value that cannot be read does not drop
    // its key.
    EXPECT_EQ(context.properties().size(), 19u);
}

// The screens belong to the GUI thread: another thread learns none of them and takes what the GUI thread read.
TEST_F(DeviceContextTest, ScreensAreReadOnTheGuiThreadOnly)
{
    // Relies on the tests themselves running on the GUI thread.
    const DeviceContext::SystemFacts onGuiThread = DeviceContext::SystemFacts::current();
    EXPECT_EQ(onGuiThread.screens.count, 1); // the offscreen platform's one screen
    EXPECT_GT(onGuiThread.screens.width, 0);
    EXPECT_GT(onGuiThread.screens.height, 0);

    DeviceContext::SystemFacts elsewhere;
    // Joined at once, so the other thread has finished writing before the result is read here.
    std::thread([&elsewhere] { elsewhere = DeviceContext::SystemFacts::current(); }).join();
    // Off the GUI thread the screens keep their default value, which is how a caller can tell that
    // they were not read.
    EXPECT_EQ(elsewhere.screens, DeviceContext::Screens());
    // The kernel release is not tied to a thread and is read in both places.
    EXPECT_EQ(elsewhere.kernelRelease, onGuiThread.kernelRelease);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
