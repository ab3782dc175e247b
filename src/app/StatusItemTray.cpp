/*
 * Keeps at most one status item placed while the tray comes and goes. The constructor tries at
 * once, and the watcher's signals then place an item or take it away, with m_placed making
 * repeated signals harmless.
 */
#include "app/StatusItemTray.h"

#include "app/StatusItem.h"
#include "app/TrayWatcher.h"
#include "foundation/logging/Logger.h"

#include <utility>

StatusItemTray::StatusItemTray(const QDBusConnection& sessionBus, Factory make, Place place, QObject* parent)
    : QObject(parent), m_make(std::move(make)), m_place(std::move(place)),
      m_watcher(std::make_unique<TrayWatcher>(sessionBus))
{
    connect(m_watcher.get(), &TrayWatcher::trayAppeared, this, &StatusItemTray::trayAppeared);
    connect(m_watcher.get(), &TrayWatcher::trayVanished, this, &StatusItemTray::trayVanished);
    // Without an item m_placed stays false, so trayAppeared tries again.
    if (std::unique_ptr<StatusItem> item = m_make()) {
        m_placed = true;
        m_place(std::move(item));
    }
}

StatusItemTray::~StatusItemTray() = default;

void StatusItemTray::trayAppeared()
{
    // A tray announces itself more than once (its watcher appears, then its host registers): the status item is
    // placed once.
    if (m_placed) {
        return;
    }
    std::unique_ptr<StatusItem> item = m_make();
    if (!item) {
        return;
    }
    LD_LOG(Info, UserInterface, QStringLiteral("the status item is in the tray from now on"));
    m_placed = true;
    m_place(std::move(item));
}

void StatusItemTray::trayVanished()
{
    if (!m_placed) {
        return;
    }
    LD_LOG(Info, UserInterface, QStringLiteral("the tray went: the program goes on without a status item"));
    m_placed = false;
    // Null tells the receiver that there is no status item now; with the flag cleared, the next
    // tray gets a newly made one.
    m_place(nullptr);
}
