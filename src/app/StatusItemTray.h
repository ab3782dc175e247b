#pragma once

#include <QDBusConnection>
#include <QObject>

#include <functional>
#include <memory>

class StatusItem;
class TrayWatcher;

// Puts the status item into the desktop's tray: made at once where a tray exists, else when the first tray appears
// (a panel that starts late, or one that starts together with the program at login); taken out when the tray goes
// (its panel ends or is replaced), and made again for the next tray that appears.
//
// The watching begins before the first question: a tray that appears while the program asks whether there is one is
// told all the same. Asked first, a panel that registers between the answer and the subscription would be missed
// for the whole session.
//
// Main thread only.
class StatusItemTray final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatusItemTray)

public:
    // Makes the status item of the tray there is now; null without one.
    using Factory = std::function<std::unique_ptr<StatusItem>()>;
    // Takes the status item that was made; null: the tray went, and the status item placed before goes with it.
    using Place = std::function<void(std::unique_ptr<StatusItem>)>;

    // Starts watching, then asks the factory: its status item goes to `place` before the constructor returns; without
    // one, the status item made once a tray appears does, from the event loop.
    StatusItemTray(const QDBusConnection& sessionBus, Factory make, Place place, QObject* parent = nullptr);
    ~StatusItemTray() override;

    // Whether a status item is placed in a tray now.
    bool isPlaced() const { return m_placed; }

private:
    void trayAppeared();
    void trayVanished();

    const Factory m_make;
    const Place m_place;
    std::unique_ptr<TrayWatcher> m_watcher;
    bool m_placed = false;
};
