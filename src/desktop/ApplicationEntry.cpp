/*
 * Builds the program's desktop entry from the shipped text and writes it, with its icon, below the
 * user's data folder. contents() puts the program into the Exec line of the main group, and
 * install() writes that text first and the icon second, stopping at the first error. Paths are
 * worked out anew on each call, so nothing has to be prepared beforehand.
 */
#include "desktop/ApplicationEntry.h"

#include "desktop/DesktopEntryFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

namespace {

const QString kMainGroup = QStringLiteral("[Desktop Entry]");

bool isExecLine(const QString& line)
{
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    // No equals sign gives -1 and an empty key gives 0, so both are refused. The whole key is
    // compared: "Exec = x" matches, "TryExec=x" does not.
    return equals > 0 && QStringView(line).left(equals).trimmed() == QLatin1String("Exec");
}

} // namespace

ApplicationEntry::ApplicationEntry(QString identifier, QString shippedEntry, QString program, QString shippedIcon)
    : m_identifier(std::move(identifier)), m_shippedEntry(std::move(shippedEntry)), m_program(std::move(program)),
      m_shippedIcon(std::move(shippedIcon))
{
}

QString ApplicationEntry::dataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString ApplicationEntry::folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
}

QString ApplicationEntry::path() const
{
    return QDir(folder()).filePath(m_identifier + QStringLiteral(".desktop"));
}

QString ApplicationEntry::iconPath() const
{
    // The theme every desktop falls back to; its scalable folder takes an icon of any size.
    return QDir(dataFolder())
        .filePath(QStringLiteral("icons/hicolor/scalable/apps/") + m_identifier + QStringLiteral(".svg"));
}

bool ApplicationEntry::isInstalled() const
{
    // The data home comes first, then every data folder in order: the desktop's own search.
    return !QStandardPaths::locate(QStandardPaths::ApplicationsLocation, m_identifier + QStringLiteral(".desktop"))
                .isEmpty();
}

std::optional<QString> ApplicationEntry::contents() const
{
    const std::optional<QString> execValue = DesktopEntryFile::execValue(m_program);
    if (!execValue) {
        return std::nullopt;
    }
    QStringList lines = m_shippedEntry.split(QLatin1Char('\n'));
    bool inMainGroup = false;
    for (QString& line : lines) {
        // A header decides for the lines up to the next header, so the Exec lines of other groups,
        // such as desktop actions, stay as shipped.
        if (line.startsWith(QLatin1Char('['))) {
            inMainGroup = line.trimmed() == kMainGroup;
        } else if (inMainGroup && isExecLine(line)) {
            line = QStringLiteral("Exec=") + *execValue;
        }
    }
    // A final line break in the shipped text survives, because split() leaves an empty last
    // element for it.
    return lines.join(QLatin1Char('\n'));
}

std::optional<QString> ApplicationEntry::install() const
{
    const std::optional<QString> text = contents();
    if (!text) {
        return QStringLiteral("the program path %1 cannot be written in a desktop entry").arg(m_program);
    }
    if (const std::optional<QString> error = DesktopEntryFile::write(path(), *text)) {
        return error;
    }
    // An existing entry is overwritten, an existing icon is not. If writing the icon fails, the
    // entry written before it stays.
    if (QFileInfo::exists(iconPath())) {
        return std::nullopt;
    }
    return DesktopEntryFile::write(iconPath(), m_shippedIcon);
}
