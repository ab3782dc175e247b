#pragma once

#include <QObject>

#include <chrono>
#include <memory>

class Clock;
class QTcpSocket;
class Timer;

// The open connection a light's last request left behind, kept for its next request: connecting anew for every
// poll costs the main thread a socket, a connection set-up and a teardown each time, for hundreds of lights several
// times a second.
//
// At most one connection is kept. It is closed once it has been idle for idleLimit on the light's clock, or as soon
// as the light closes it or sends anything while no request is out (stray bytes would be read as the next reply).
// Before it is handed out again, the kernel is asked whether the light has closed or reset it since the event loop
// last looked, so a connection the light dropped a moment ago is not used. The light may still close it just as a
// request goes out: so only a GET or HEAD is sent on it, which HttpExchange sends once more on a fresh connection
// for that case.
//
// Each kept connection holds a descriptor for at most idleLimit; the program raises its descriptor limit at start, so
// hundreds of lights each keeping one stay far within it. Main thread only.
class KeptConnection final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KeptConnection)

public:
    static constexpr std::chrono::seconds idleLimit{20};

    // The clock outlives the connection.
    explicit KeptConnection(Clock& clock, QObject* parent = nullptr);
    ~KeptConnection() override;

    // The kept connection when it leads to that host and port and is still open, else none (and a kept one that is
    // no longer open is closed). The caller owns the returned socket, which then has no parent.
    QTcpSocket* take(const QString& host, quint16 port);
    // Keeps the open socket, taking ownership; a connection kept before is closed.
    void keep(QTcpSocket* socket);
    // Closes the kept connection, if any.
    void close();

    bool isHolding() const { return m_socket != nullptr; }

private:
    QTcpSocket* m_socket = nullptr;
    std::unique_ptr<Timer> m_idle;
};
