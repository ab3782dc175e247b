/*
 * Runs a TCP server whose HTTP answers are written by hand, one per connection. accept() adopts
 * each socket, read() gathers the request head, answer() writes the start or the whole of the
 * mode's reply, and feed() keeps the endless replies going. What is known of a connection lives in
 * dynamic properties on its socket, while the mode, the counters and the reply settings are shared
 * by all of them. The settings are read when a request is answered, so a test sets them before
 * that.
 */
#include "tests/support/lightsim/HostileLight.h"

#include "tests/support/lightsim/ServerUrl.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>

namespace {

// How far the endless answers run ahead of the peer's reading.
constexpr qint64 feedAhead = 64 * 1024;
// A request head longer than this is cut off: this peer answers whatever was asked.
constexpr qsizetype maximumHead = 64 * 1024;

// Set on a socket once its request head is taken: from then on read() discards input and feed()
// may write.
const char* const endedProperty = "headAnswered";

// The length goes out in hexadecimal, so 4096 bytes are announced as "1000". Only a chunk of
// length zero would end the body, and feed() never sends one.
QByteArray chunk(const QByteArray& data)
{
    return QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
}

} // namespace

HostileLight::HostileLight(Mode mode, QObject* parent) : QObject(parent), m_mode(mode), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &HostileLight::accept);
}

HostileLight::~HostileLight() = default;

bool HostileLight::listen(const QHostAddress& address, quint16 port)
{
    return m_server->listen(address, port);
}

QUrl HostileLight::baseUrl() const
{
    return serverUrl(QStringLiteral("http"), m_server->serverAddress(), m_server->serverPort());
}

quint16 HostileLight::port() const
{
    return m_server->serverPort();
}

int HostileLight::openConnectionCount() const
{
    // accept() makes the sockets children of this object, which is how they are found here. One
    // that has disconnected may still await its deletion, hence the look at the state.
    const QList<QTcpSocket*> sockets = findChildren<QTcpSocket*>();
    return static_cast<int>(std::count_if(sockets.begin(), sockets.end(), [](const QTcpSocket* socket) {
        return socket->state() == QAbstractSocket::ConnectedState;
    }));
}

void HostileLight::accept()
{
    // One signal may find several connections waiting, so all of them are taken.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        ++m_connectionCount;
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        // Bytes leaving the buffer make room for more, which is what drives the endless answers
        // without a timer.
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { feed(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void HostileLight::read(QTcpSocket* socket)
{
    if (socket->property(endedProperty).toBool()) {
        // Reading the data away keeps the socket's buffer from growing while an endless answer
        // runs.
        socket->readAll();
        return;
    }
    // The head so far is kept on the socket itself until it ends.
    QByteArray head = socket->property("head").toByteArray() + socket->readAll();
    // The blank line may be split between two reads, so the search covers everything received so
    // far. At 65536 bytes the head counts as complete even without it.
    if (!head.contains("\r\n\r\n") && head.size() < maximumHead) {
        socket->setProperty("head", head);
        return;
    }
    // Must come before answer(), because feed() writes nothing to a socket without this mark.
    socket->setProperty(endedProperty, true);
    ++m_requestCount;
    answer(socket, head);
}

void HostileLight::answer(QTcpSocket* socket, const QByteArray& head)
{
    switch (m_mode) {
    case Mode::Redirect:
        socket->write("HTTP/1.1 307 Temporary Redirect\r\nLocation: " + m_target.toEncoded() +
                      "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        // The socket closes only after the bytes still buffered have been written, so the answer
        // is not cut short.
        socket->disconnectFromHost();
        return;
    case Mode::EndlessBody:
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n");
        feed(socket);
        return;
    case Mode::HeaderFlood:
        socket->write("HTTP/1.1 200 OK\r\n");
        feed(socket);
        return;
    case Mode::LongHeader:
        // The header line is left open: feed() adds only letters, never a line end.
        socket->write("HTTP/1.1 200 OK\r\nX-Long: ");
        feed(socket);
        return;
    case Mode::InflatingBody: {
        // qCompress() puts the inflated length in front of a zlib stream, which is what "deflate" carries.
        const QByteArray deflated = qCompress(QByteArray(m_inflatedSize, ' ')).mid(4);
        // Content-Length counts the compressed bytes, so it gives the client no hint of the
        // inflated size.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Encoding: deflate\r\n"
                      "Content-Length: " +
                      QByteArray::number(deflated.size()) + "\r\nConnection: close\r\n\r\n" + deflated);
        socket->disconnectFromHost();
        return;
    }
    case Mode::FixedBody:
        sendDocument(socket, m_body);
        return;
    case Mode::FreshSerial: {
        // The second word of "GET /path HTTP/1.1" is the path. A line without one gives an empty
        // path, which is answered with "{}".
        const QByteArray path = head.left(head.indexOf("\r\n")).split(' ').value(1);
        if (path != "/velbrin/accessory-info") {
            sendDocument(socket, "{}");
            return;
        }
        // read() has already counted this request, whatever its path: the first request gives
        // FRESH-1, and after one request for another path the next serial is FRESH-2.
        const QByteArray serial = "FRESH-" + QByteArray::number(m_requestCount);
        sendDocument(socket, R"({"serialNumber":")" + serial + R"(","displayName":")" + serial +
                                 R"(","productName":"Halvo","firmwareVersion":"1.0.0","firmwareBuildNumber":1})");
        return;
    }
    }
}

void HostileLight::sendDocument(QTcpSocket* socket, const QByteArray& body)
{
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                  QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    socket->disconnectFromHost();
}

void HostileLight::feed(QTcpSocket* socket)
{
    if (!socket->property(endedProperty).toBool() || socket->state() != QAbstractSocket::ConnectedState) {
        return;
    }
    QByteArray piece;
    switch (m_mode) {
    case Mode::EndlessBody:
        // Each bracket opens another JSON array, so the document nests deeper as it grows.
        piece = chunk(QByteArray(4096, '['));
        break;
    case Mode::HeaderFlood:
        for (int line = 0; line < 256; ++line) {
            piece += "X-Flood: " + QByteArray::number(line) + "\r\n";
        }
        break;
    case Mode::LongHeader:
        piece = QByteArray(4096, 'a');
        break;
    default:
        return;
    }
    // Stops once 64 KiB wait in the socket, so a peer that stops reading also stops the writing. A
    // chunk takes 4104 bytes with its framing, so an empty buffer gets 16 of them.
    while (socket->bytesToWrite() < feedAhead) {
        socket->write(piece);
    }
}
