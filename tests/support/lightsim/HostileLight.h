#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QUrl>

class QTcpServer;
class QTcpSocket;

// A device on the loopback network that speaks HTTP as a hostile or broken "light" would, for the tests and
// benchmarks that check the program stays bounded. Every request, whatever its path, gets the answer of the mode;
// the endless modes keep writing while the peer reads, so they cost the peer as much as it lets them.
class HostileLight final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HostileLight)

public:
    enum class Mode {
        Redirect,      // 307 to the target URL
        EndlessBody,   // 200 with a chunked body that never ends
        HeaderFlood,   // a status line followed by header lines that never end
        LongHeader,    // one header line whose value never ends
        InflatingBody, // a small deflated body that inflates to `inflatedSize` bytes
        FixedBody,     // 200 with `body` as an application/json document
        FreshSerial,   // accessory info with a serial number never sent before, "{}" for any other path
    };

    explicit HostileLight(Mode mode, QObject* parent = nullptr);
    ~HostileLight() override;

    bool listen(const QHostAddress& address, quint16 port = 0);
    QUrl baseUrl() const; // "http://127.0.0.N:port"
    quint16 port() const;

    void setRedirectTarget(const QUrl& target) { m_target = target; }
    void setInflatedSize(qsizetype size) { m_inflatedSize = size; }
    void setBody(const QByteArray& body) { m_body = body; }

    // Requests whose head arrived, and connections accepted, since the light was made.
    int requestCount() const { return m_requestCount; }
    int connectionCount() const { return m_connectionCount; }
    // Connections still open.
    int openConnectionCount() const;

private:
    void accept();
    void read(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const QByteArray& head);
    void sendDocument(QTcpSocket* socket, const QByteArray& body);
    // Tops the endless answers up while the peer keeps reading.
    void feed(QTcpSocket* socket);

    Mode m_mode;
    QTcpServer* m_server;
    QUrl m_target;
    qsizetype m_inflatedSize = 0;
    QByteArray m_body;
    int m_requestCount = 0;
    int m_connectionCount = 0;
};
