#pragma once

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

// The name (SSID) of the Wi-Fi network this computer is on, as NetworkManager tells it over the system bus: the
// active access point of the first active Wi-Fi connection, the primary connection looked at first (a computer on
// a cable and on Wi-Fi at once is still on that Wi-Fi network). No NetworkManager, no bus or no Wi-Fi connection:
// no name. Linux asks no permission of a program that reads it.
//
// refresh() asks without blocking the caller (NetworkManager may be slow or about to be started by the bus); the
// answer follows as refreshed(), and ssid() keeps it until the next answer. An answer of an earlier refresh that
// arrives after a later one was started is dropped. Main thread only.
class CurrentWiFiNetwork final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CurrentWiFiNetwork)

public:
    // Works on the given system bus (QDBusConnection::systemBus() in the program, a private bus in tests).
    explicit CurrentWiFiNetwork(const QDBusConnection& systemBus, QObject* parent = nullptr);
    ~CurrentWiFiNetwork() override;

    void refresh();
    // The name from the last answer; none before the first one and when the computer is on no Wi-Fi network.
    const std::optional<QString>& ssid() const { return m_ssid; }

signals:
    // An answer arrived, with or without a name.
    void refreshed();

private:
    using PropertyHandler = std::function<void(const std::optional<QVariant>& value)>;
    using Connections = QList<QDBusObjectPath>;

    // One property of one NetworkManager object; the handler gets nothing when the call fails (logged).
    void readProperty(const QString& path, const QString& interface, const QString& property, PropertyHandler handler);
    // Tries the active connections from `index` on, one after the other, until a Wi-Fi one yields a name: its
    // type, then its device's active access point, then that access point's SSID.
    void tryConnection(const Connections& connections, qsizetype index);
    void readDevice(const Connections& connections, qsizetype index, const QString& connection);
    void readSsid(const Connections& connections, qsizetype index, const QString& accessPoint);
    void answer(const std::optional<QString>& ssid);

    QDBusConnection m_bus;
    std::optional<QString> m_ssid;
    // Counts refreshes: an answer carries the number of the one it belongs to.
    quint64 m_generation = 0;
    bool m_unavailableLogged = false;
};
