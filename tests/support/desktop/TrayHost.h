#pragma once

#include <QRect>
#include <QString>

#include <optional>

class DesktopSession;
class QProcess;

// An X11 system tray on a DesktopSession: trayer, an XEmbed tray on the top edge of the screen. A program that
// starts while it runs puts its icon in it, where a person clicks it. The tray goes when the host goes.
class TrayHost final {
public:
    explicit TrayHost(DesktopSession& session);
    ~TrayHost();
    TrayHost(const TrayHost&) = delete;
    TrayHost& operator=(const TrayHost&) = delete;

    // Starts the tray and waits until it is on the screen; false (see errorString()) when it does not come.
    bool start();
    QString errorString() const { return m_error; }

    // Where the process's icon is on the screen, once it put one in the tray.
    std::optional<QRect> iconGeometry(qint64 processId);

private:
    // The screen rectangle of a window, from xdotool.
    std::optional<QRect> windowGeometry(const QString& window);
    // The visible tray panel's window.
    std::optional<QString> panel();

    DesktopSession& m_session;
    QProcess* m_tray = nullptr;
    QString m_error;
};
