#include "telemetry/core/DeviceContext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QStringDecoder>
#include <QSysInfo>
#include <QThread>
#include <QTimeZone>

#include <sys/utsname.h>

#include <algorithm>
#include <array>

namespace {

// /proc/cpuinfo of a large server runs to a few hundred kilobytes; the other files are a line or a page.
constexpr qint64 maximumContextFileSize = 4 * 1024 * 1024;

const QString unknown = QStringLiteral("Unknown");

// The SMBIOS chassis types of portable computers: portable, laptop, notebook, sub-notebook, convertible, detachable.
constexpr std::array<int, 6> portableChassisTypes{8, 9, 10, 14, 31, 32};

// sysfs and proc files report no size, so they are read up to a bound rather than by their length.
QByteArray fileBytes(const QDir& root, const QString& relativePath)
{
    QFile file(root.filePath(relativePath));
    return file.open(QIODevice::ReadOnly) ? file.read(maximumContextFileSize) : QByteArray();
}

// The bytes before the first zero byte as UTF-8, trimmed; nothing when they are not valid UTF-8.
std::optional<QString> strictText(QByteArray bytes)
{
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0) {
        bytes.truncate(zero);
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text.trimmed();
}

// The value of a one-value file: empty when it cannot be read, "Unknown" when it is not UTF-8.
QString valueText(const QDir& root, const QString& relativePath)
{
    return strictText(fileBytes(root, relativePath)).value_or(unknown);
}

QString knownOrUnknown(const QString& text)
{
    return text.isEmpty() ? unknown : text;
}

// The value after "key:" on the first line that begins with the key, as /proc/cpuinfo and /proc/meminfo write them.
QByteArray fieldValue(const QByteArray& lines, const QByteArray& key)
{
    for (const QByteArray& line : lines.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed() == key) {
            return line.mid(colon + 1).trimmed();
        }
    }
    return {};
}

// os-release: KEY=value lines, values optionally in single or double quotes, with backslash escapes in double quotes.
QString osReleaseValue(const QByteArray& osRelease, const QByteArray& key)
{
    for (const QByteArray& line : osRelease.split('\n')) {
        if (!line.startsWith(key + '=')) {
            continue;
        }
        QByteArray value = line.mid(key.size() + 1).trimmed();
        const bool doubleQuoted = value.size() >= 2 && value.startsWith('"') && value.endsWith('"');
        if (doubleQuoted || (value.size() >= 2 && value.startsWith('\'') && value.endsWith('\''))) {
            value = value.mid(1, value.size() - 2);
        }
        if (doubleQuoted) {
            QByteArray unescaped;
            for (qsizetype i = 0; i < value.size(); ++i) {
                if (value[i] == '\\' && i + 1 < value.size()) {
                    ++i;
                }
                unescaped.append(value[i]);
            }
            value = unescaped;
        }
        return strictText(value).value_or(QString());
    }
    return {};
}

// "12" gives 12, 0, 0 and "22.04" 22, 4, 0: the leading digits of each of the first three parts.
std::array<int, 3> versionParts(const QString& versionId)
{
    std::array<int, 3> parts{0, 0, 0};
    const QStringList pieces = versionId.split(QLatin1Char('.'));
    for (std::size_t i = 0; i < parts.size() && i < static_cast<std::size_t>(pieces.size()); ++i) {
        const QString& piece = pieces[static_cast<qsizetype>(i)];
        const qsizetype digits =
            std::find_if(piece.begin(), piece.end(), [](QChar c) { return !c.isDigit(); }) - piece.begin();
        parts[i] = piece.left(digits).toInt();
    }
    return parts;
}

QString osReleaseOf(const QDir& root, const QByteArray& key)
{
    QByteArray osRelease = fileBytes(root, QStringLiteral("etc/os-release"));
    if (osRelease.isEmpty()) {
        osRelease = fileBytes(root, QStringLiteral("usr/lib/os-release"));
    }
    return osReleaseValue(osRelease, key);
}

// The first display controller (PCI class 0x03) in bus order, by its vendor and device numbers; the kernel keeps no
// names for them.
std::optional<QString> graphicsDevice(const QDir& root)
{
    const QDir devices(root.filePath(QStringLiteral("sys/bus/pci/devices")));
    for (const QString& device : devices.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const auto value = [&](const char* name) {
            return valueText(devices, device + QLatin1Char('/') + QLatin1String(name));
        };
        if (value("class").startsWith(QLatin1String("0x03"))) {
            return QStringLiteral("PCI %1:%2")
                .arg(value("vendor").remove(QLatin1String("0x")), value("device").remove(QLatin1String("0x")));
        }
    }
    return std::nullopt;
}

} // namespace

DeviceContext::SystemFacts DeviceContext::SystemFacts::current()
{
    SystemFacts facts;
    struct utsname names {};
    if (::uname(&names) == 0) {
        facts.kernelRelease = QString::fromUtf8(names.release);
    }
    // The screens belong to the GUI thread: asked for elsewhere they could change under the reader.
    const QCoreApplication* application = QCoreApplication::instance();
    if (qobject_cast<const QGuiApplication*>(application) != nullptr &&
        QThread::currentThread() == application->thread()) {
        facts.screens.count = static_cast<int>(QGuiApplication::screens().size());
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            facts.screens.width = static_cast<int>(screen->geometry().width() * screen->devicePixelRatio());
            facts.screens.height = static_cast<int>(screen->geometry().height() * screen->devicePixelRatio());
        }
    }
    facts.cpuCoreCount = QThread::idealThreadCount();
    facts.locale = localeText(QLocale::system());
    facts.timezone = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    return facts;
}

QString DeviceContext::SystemFacts::localeText(const QLocale& locale)
{
    // The C and POSIX locales name no language.
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage) {
        return QStringLiteral("en");
    }
    const QString language = QLocale::languageToCode(locale.language());
    return locale.territory() == QLocale::AnyTerritory
               ? language
               : language + QLatin1Char('_') + QLocale::territoryToCode(locale.territory());
}

DeviceContext DeviceContext::current()
{
    return read(QStringLiteral("/"), SystemFacts::current());
}

DeviceContext DeviceContext::read(const QString& rootFolder, const SystemFacts& facts)
{
    const QDir root(rootFolder);
    DeviceContext context;
    context.osName = osReleaseOf(root, "NAME");
    if (context.osName.isEmpty()) {
        context.osName = QStringLiteral("Linux");
    }
    const std::array<int, 3> version = versionParts(osReleaseOf(root, "VERSION_ID"));
    context.osVersion = QStringLiteral("%1.%2.%3").arg(version[0]).arg(version[1]).arg(version[2]);
    context.osVersionMajor = version[0];
    context.osVersionMinor = version[1];
    context.osVersionPatch = version[2];
    context.osBuild = knownOrUnknown(facts.kernelRelease);
    context.mainboardModel = valueText(root, QStringLiteral("sys/class/dmi/id/product_name"));
    context.manufacturer = knownOrUnknown(valueText(root, QStringLiteral("sys/class/dmi/id/sys_vendor")));
    context.processorName = knownOrUnknown(
        strictText(fieldValue(fileBytes(root, QStringLiteral("proc/cpuinfo")), "model name")).value_or(QString()));
    context.primaryGraphicsCardName = graphicsDevice(root).value_or(context.processorName);
    // MemTotal is in kibibytes; the context counts mebibytes.
    context.ramCapacity =
        fieldValue(fileBytes(root, QStringLiteral("proc/meminfo")), "MemTotal").split(' ')[0].toLongLong() >> 10;
    context.screens = facts.screens;
    const int chassis = valueText(root, QStringLiteral("sys/class/dmi/id/chassis_type")).toInt();
    context.systemType =
        std::find(portableChassisTypes.begin(), portableChassisTypes.end(), chassis) != portableChassisTypes.end()
            ? QStringLiteral("Laptop")
            : QStringLiteral("Desktop");
    context.cpuArchitecture = QSysInfo::buildCpuArchitecture();
    context.cpuCoreCount = facts.cpuCoreCount;
    context.locale = facts.locale;
    context.timezone = facts.timezone;
    return context;
}

PropertyMap DeviceContext::properties() const
{
    return {
        {QStringLiteral("$os"), osName},
        {QStringLiteral("$os_version"), osVersion},
        {QStringLiteral("os_version_major"), osVersionMajor},
        {QStringLiteral("os_version_minor"), osVersionMinor},
        {QStringLiteral("os_version_patch"), osVersionPatch},
        {QStringLiteral("os_build"), osBuild},
        {QStringLiteral("$model"), mainboardModel},
        {QStringLiteral("$manufacturer"), manufacturer},
        {QStringLiteral("processor_name"), processorName},
        {QStringLiteral("primary_graphics_card_name"), primaryGraphicsCardName},
        {QStringLiteral("ram_capacity"), ramCapacity},
        {QStringLiteral("$screen_width"), screens.width},
        {QStringLiteral("$screen_height"), screens.height},
        {QStringLiteral("num_screens"), screens.count},
        {QStringLiteral("system_type"), systemType},
        {QStringLiteral("cpu_architecture"), cpuArchitecture},
        {QStringLiteral("cpu_core_count"), cpuCoreCount},
        {QStringLiteral("locale"), locale},
        {QStringLiteral("timezone"), timezone},
    };
}
