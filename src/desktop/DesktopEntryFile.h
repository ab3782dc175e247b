#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What every desktop entry file this program writes needs: an Exec value the desktop splits back into exactly the
// program and arguments given, and an atomic write, so that the desktop never reads half a file.
class DesktopEntryFile final {
public:
    DesktopEntryFile() = delete;

    // A line break or other control character cannot be written in an entry's value.
    static bool hasControlCharacter(const QString& text);

    // The Exec value that starts the program with the arguments, escaped for both the Exec quoting and the general
    // string escapes; nothing when the program or an argument holds a control character.
    static std::optional<QString> execValue(const QString& program, const QStringList& arguments = {});

    // Writes the text to the path atomically, creating its folder; the error text when that failed.
    static std::optional<QString> write(const QString& path, const QString& text);
};
