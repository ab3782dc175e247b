#pragma once

#include <QAbstractNativeEventFilter>
#include <QDBusConnection>
#include <QObject>

#include <cstdint>
#include <optional>

class QDBusServiceWatcher;

// Whether the desktop has a tray for the status item, and when one appears: a system tray of X11 (the owner of the
// screen's "_NET_SYSTEM_TRAY_S<n>" selection, which announces itself to every client with a MANAGER message on the
// root window) or a StatusNotifierItem host (registered with "org.kde.StatusNotifierWatcher" on the session bus).
// Both are followed by the events they send, so a program that waits for a tray costs nothing meanwhile; so is the
// tray's going: the StatusNotifierWatcher leaving the bus or its host unregistering, the X11 tray's selection owner
// window being destroyed.
//
// Qt decides once per process, when its first tray icon is made (or its tray availability first asked), whether its
// tray icons use StatusNotifierItem: no tray icon may be made before a tray exists, or a host that starts later
// would never be used. On X11 a tray icon made while a tray exists returns by itself to a tray that restarts.
//
// Main thread only.
class TrayWatcher final : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TrayWatcher)

public:
    static const QString statusNotifierWatcherService;

    // Whether a tray exists now, asking the X server and the session bus.
    static bool isTrayAvailable(const QDBusConnection& sessionBus);

    // Watches for a tray from now on: a tray that appears once the constructor returns is told. The bus applies a
    // subscription only when it reaches it, so the constructor waits for one round trip over the bus after
    // subscribing.
    explicit TrayWatcher(const QDBusConnection& sessionBus, QObject* parent = nullptr);
    ~TrayWatcher() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    // A tray appeared (it may be one that had gone and came back); from the event loop.
    void trayAppeared();
    // The last tray went: none is left; from the event loop.
    void trayVanished();

private:
    void statusNotifierWatcherRegistered();
    void announceTray();
    // Something a tray was part of went: told where no tray is left.
    void checkTrayGone();
    // Hears the destruction of the X11 tray's selection owner window, where there is one now.
    void followTrayOwner();

    QDBusConnection m_bus;
    QDBusServiceWatcher* m_serviceWatcher;
    // The X11 atoms of the tray's announcement and of its selection; none off X11.
    struct SelectionAtoms {
        std::uint32_t manager;
        std::uint32_t selection;
    };
    std::optional<SelectionAtoms> m_atoms;
    // The window that owns the tray's selection, as last seen; none without an X11 tray.
    std::uint32_t m_trayOwner = 0;
};
