/*
 * Writes the autostart entry that opens the program at login, and reads it back to tell whether it
 * still works. registerEntry() stores what contents() builds. status() parses the file and undoes
 * the two layers of escaping in reverse order, the string escapes with unescapedValue() and then
 * the Exec quoting with execProgram(). No result is kept, so a change made to the file by the
 * desktop's settings shows at the next status() call.
 */
#include "desktop/AutostartEntry.h"

#include "desktop/DesktopEntryFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// An autostart entry is a few hundred bytes; a file far larger is not one of ours and is not read whole.
constexpr qint64 kMaxEntrySize = 64 * 1024;

const QString kAutostartMainGroup = QStringLiteral("[Desktop Entry]");

// The general escapes of a string value, which the desktop resolves before it splits the Exec line.
QString unescapedValue(const QString& value)
{
    QString text;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A lone backslash at the end has nothing to escape and is kept as it is.
        if (value[i] != QLatin1Char('\\') || i + 1 == value.size()) {
            text += value[i];
            continue;
        }
        // Stepping over the escaped character keeps it from being read again: two backslashes and
        // an n give one backslash and an n, not a line break.
        const QChar next = value[++i];
        // \s, \n, \t and \r stand for their characters; any other escaped character for itself.
        const qsizetype escape = QStringLiteral("sntr").indexOf(next);
        // The position in the first string picks the character in the second: t is at 2, where the
        // tab stands.
        text += escape < 0 ? next : QStringLiteral(" \n\t\r").at(escape);
    }
    return text;
}

bool isExecutableProgram(const QString& program)
{
    if (program.isEmpty()) {
        return false;
    }
    // A bare name is looked up in PATH, as the desktop would do; anything with a slash is checked
    // as a path.
    if (!program.contains(QLatin1Char('/'))) {
        return !QStandardPaths::findExecutable(program).isEmpty();
    }
    const QFileInfo info(program);
    // Folders usually carry the execute permission too, hence the isFile() test.
    return info.isFile() && info.isExecutable();
}

} // namespace

AutostartEntry::AutostartEntry(QString identifier, QString name, QString program, QStringList arguments)
    : m_identifier(std::move(identifier)), m_name(std::move(name)), m_program(std::move(program)),
      m_arguments(std::move(arguments))
{
}

QString AutostartEntry::folder()
{
    // $XDG_CONFIG_HOME, else ~/.config.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
}

QString AutostartEntry::path() const
{
    return QDir(folder()).filePath(m_identifier + QStringLiteral(".desktop"));
}

AutostartEntry::Status AutostartEntry::status() const
{
    QFile file(path());
    if (!file.open(QIODevice::ReadOnly)) {
        return Status::notRegistered;
    }
    const QStringList lines = QString::fromUtf8(file.read(kMaxEntrySize)).split(QLatin1Char('\n'));
    // The flags are judged only after the loop, so the order of the keys does not matter. If Exec
    // occurs twice in the main group, the last one counts.
    bool inMainGroup = false;
    bool switchedOff = false;
    QString exec;
    for (const QString& rawLine : lines) {
        const QString line = rawLine.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inMainGroup = line == kAutostartMainGroup;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!inMainGroup || line.startsWith(QLatin1Char('#')) || equals < 0) {
            continue;
        }
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if ((key == QLatin1String("Hidden") && value == QLatin1String("true")) ||
            (key == QLatin1String("X-GNOME-Autostart-enabled") && value == QLatin1String("false"))) {
            switchedOff = true;
        } else if (key == QLatin1String("Exec")) {
            exec = unescapedValue(value);
        }
    }
    // This comes before the program check: an entry switched off whose program is also gone
    // reports notRegistered, not notFound.
    if (switchedOff) {
        return Status::notRegistered;
    }
    // Without an Exec line the program is empty, which is not executable, so the result is
    // notFound.
    return isExecutableProgram(execProgram(exec)) ? Status::enabled : Status::notFound;
}

std::optional<QString> AutostartEntry::contents() const
{
    const std::optional<QString> execValue = DesktopEntryFile::execValue(m_program, m_arguments);
    // A line break in the name would end the Name line and let the rest be read as another key.
    if (!execValue || DesktopEntryFile::hasControlCharacter(m_name)) {
        return std::nullopt;
    }
    QString name = m_name;
    // Only the name needs escaping here; execValue() has already escaped its own backslashes.
    name.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return kAutostartMainGroup + QStringLiteral("\nType=Application\nName=") + name +
           QStringLiteral("\nComment=Opens %1 at login\nExec=").arg(name) + *execValue +
           QStringLiteral("\nTerminal=false\nX-GNOME-Autostart-enabled=true\n");
}

std::optional<QString> AutostartEntry::registerEntry() const
{
    const std::optional<QString> text = contents();
    if (!text) {
        return QStringLiteral("the program path %1 cannot be written in a desktop entry").arg(m_program);
    }
    return DesktopEntryFile::write(path(), *text);
}

std::optional<QString> AutostartEntry::unregisterEntry() const
{
    QFile file(path());
    // file.remove() is reached only if the file exists, so unregistering twice succeeds both
    // times.
    if (!file.exists() || file.remove()) {
        return std::nullopt;
    }
    return QStringLiteral("could not remove %1: %2").arg(path(), file.errorString());
}

QString AutostartEntry::execProgram(const QString& execValue)
{
    const QString value = execValue.trimmed();
    QString program;
    if (value.startsWith(QLatin1Char('"'))) {
        // Reads up to the closing quote, taking the character after a backslash literally:
        // "/opt/my \$app/x" --hidden gives /opt/my $app/x.
        for (qsizetype i = 1; i < value.size() && value[i] != QLatin1Char('"'); ++i) {
            if (value[i] == QLatin1Char('\\') && i + 1 < value.size()) {
                ++i;
            }
            program += value[i];
        }
    } else {
        program = value.section(QLatin1Char(' '), 0, 0);
    }
    // Undoes the doubling that keeps a percent sign from being a field code, for quoted and
    // unquoted programs alike: /opt/100%%/x becomes /opt/100%/x.
    return program.replace(QStringLiteral("%%"), QStringLiteral("%"));
}
