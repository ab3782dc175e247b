#pragma once

#include <QString>

#include <optional>

// The application's entry among the desktop's applications: <identifier>.desktop in the "applications" folder of
// the XDG data folders, which is what puts the program in the desktop's menus and launchers. An installed program
// has one from its package; a program run from the folder it was built in has none until one is written for it in
// the user's own data folder, naming the program where it is.
class ApplicationEntry final {
public:
    // The shipped entry's text is the model: the written entry keeps all of it but the Exec line, which names the
    // program's absolute path.
    ApplicationEntry(QString identifier, QString shippedEntry, QString program);

    // $XDG_DATA_HOME/applications, else ~/.local/share/applications.
    static QString folder();
    QString path() const;

    // Whether the desktop already finds an entry of the identifier, in $XDG_DATA_HOME or any of $XDG_DATA_DIRS.
    bool isInstalled() const;

    // The entry's text, or nothing when the program path cannot be written in an Exec line.
    std::optional<QString> contents() const;
    // Writes the entry atomically into folder(); the error text when that failed.
    std::optional<QString> install() const;

private:
    QString m_identifier;
    QString m_shippedEntry;
    QString m_program;
};
