#pragma once

#include <QString>

#include <optional>

// The application's entry among the desktop's applications: <identifier>.desktop in the "applications" folder of
// the XDG data folders, which is what puts the program in the desktop's menus and launchers, and the icon it names,
// <identifier>.svg in the hicolor icon theme. An installed program has both from its package; a program run from the
// folder it was built in has neither until they are written for it in the user's own data folder, the entry naming
// the program where it is.
class ApplicationEntry final {
public:
    // The shipped entry's text is the model: the written entry keeps all of it but the Exec line, which names the
    // program's absolute path. The icon is the shipped scalable icon's text.
    ApplicationEntry(QString identifier, QString shippedEntry, QString program, QString shippedIcon);

    // $XDG_DATA_HOME, else ~/.local/share: where the entry and the icon go.
    static QString dataFolder();
    // $XDG_DATA_HOME/applications, else ~/.local/share/applications.
    static QString folder();
    QString path() const;
    // <data folder>/icons/hicolor/scalable/apps/<identifier>.svg.
    QString iconPath() const;

    // Whether the desktop already finds an entry of the identifier, in $XDG_DATA_HOME or any of $XDG_DATA_DIRS.
    bool isInstalled() const;

    // The entry's text, or nothing when the program path cannot be written in an Exec line.
    std::optional<QString> contents() const;
    // Writes the entry atomically into folder(), and the icon unless the user's icon theme has one of that name
    // already (which stays as it is); the error text when that failed.
    std::optional<QString> install() const;

private:
    QString m_identifier;
    QString m_shippedEntry;
    QString m_program;
    QString m_shippedIcon;
};
