#include "app/StatusItemTray.h"

#include "app/StatusItem.h"
#include "app/TrayWatcher.h"
#include "foundation/logging/Logger.h"

#include <utility>

StatusItemTray::StatusItemTray(const QDBusConnection& sessionBus, Factory make, Place place, QObject* parent)
    : QObject(parent), m_make(std::move(make)), m_place(std::move(place)),
      m_watcher(std::make_unique<TrayWatcher>(sessionBus))
{
    if (std::unique_ptr<StatusItem> item = m_make()) {
        m_watcher.reset();
        m_place(std::move(item));
        return;
    }
    connect(m_watcher.get(), &TrayWatcher::trayAppeared, this, &StatusItemTray::trayAppeared);
}

StatusItemTray::~StatusItemTray() = default;

void StatusItemTray::trayAppeared()
{
    std::unique_ptr<StatusItem> item = m_make();
    if (!item) {
        return;
    }
    LD_LOG(Info, UserInterface, QStringLiteral("the status item is in the tray from now on"));
    // A tray announces itself more than once (its watcher appears, then its host registers): what the watcher still
    // has queued reaches nothing. Deleted later: not from inside its own signal.
    m_watcher->disconnect(this);
    m_watcher.release()->deleteLater(); // not a window: the D-Bus watcher
    m_place(std::move(item));
}
