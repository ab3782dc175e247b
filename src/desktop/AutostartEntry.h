#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// One XDG autostart entry: a desktop entry file in $XDG_CONFIG_HOME/autostart that the desktop runs at login.
// Writing it registers the program to open at login, removing it unregisters it. The desktop's own start-up
// settings may switch an entry off without removing it (Hidden=true, or GNOME's X-GNOME-Autostart-enabled=false);
// such an entry counts as not registered.
class AutostartEntry final {
public:
    // The registration statuses with the numbers the launch-at-login logic knows them by. Nothing on a Linux
    // desktop waits for the user's approval, so requiresApproval is never reported.
    enum class Status { notRegistered = 0, enabled = 1, requiresApproval = 2, notFound = 3 };

    // The entry file <identifier>.desktop, named after the program it starts.
    AutostartEntry(QString identifier, QString name, QString program, QStringList arguments = {});

    static QString folder();
    QString path() const;
    QString program() const { return m_program; }

    // notRegistered without a file or with one switched off; notFound when the file's program is no executable
    // file (the program was moved or removed); enabled otherwise.
    Status status() const;

    // Writes the entry atomically (a reader never sees half a file); the error text when that failed.
    std::optional<QString> registerEntry() const;
    // Removes the entry; no file is no error.
    std::optional<QString> unregisterEntry() const;

    // The desktop entry's text, or nothing when the program or an argument cannot be written in an Exec line (a
    // control character such as a line break).
    std::optional<QString> contents() const;

    // The program of an Exec value as the desktop reads it: the first argument, quotes and escapes resolved.
    static QString execProgram(const QString& execValue);

private:
    QString m_identifier;
    QString m_name;
    QString m_program;
    QStringList m_arguments;
};
