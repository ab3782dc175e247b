#include "desktop/DesktopEntryFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace {

// Inside double quotes an Exec argument escapes ", `, $ and \ with a backslash; a literal % is written %% so it is
// not taken for a field code.
QString quotedArgument(const QString& argument)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\')) {
            quoted += QLatin1Char('\\');
        }
        quoted += c;
    }
    quoted += QLatin1Char('"');
    return quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
}

} // namespace

bool DesktopEntryFile::hasControlCharacter(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

std::optional<QString> DesktopEntryFile::execValue(const QString& program, const QStringList& arguments)
{
    if (hasControlCharacter(program) || std::any_of(arguments.cbegin(), arguments.cend(), hasControlCharacter)) {
        return std::nullopt;
    }
    QStringList exec{quotedArgument(program)};
    for (const QString& argument : arguments) {
        exec.append(quotedArgument(argument));
    }
    // The general string escape comes last: a backslash inside a quoted argument is written as four.
    return exec.join(QLatin1Char(' ')).replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
}

std::optional<QString> DesktopEntryFile::write(const QString& path, const QString& text)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        return QStringLiteral("could not create the folder %1").arg(folder);
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        return QStringLiteral("could not write %1: %2").arg(path, file.errorString());
    }
    return std::nullopt;
}
