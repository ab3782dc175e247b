#include "devices/http/HttpExchange.h"

#include "platform/Clock.h"
#include "platform/Timer.h"

#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTcpSocket>

#include <utility>

#include <sys/socket.h>

namespace {

// Read per turn of the event loop: a light that sends without pause cannot hold the loop.
constexpr qint64 readChunkSize = 64 * 1024;

// The codes and domain that callers know from the errors QNetworkAccessManager reported.
QNetworkReply::NetworkError networkErrorOf(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return QNetworkReply::ConnectionRefusedError;
    case QAbstractSocket::RemoteHostClosedError:
        return QNetworkReply::RemoteHostClosedError;
    case QAbstractSocket::HostNotFoundError:
        return QNetworkReply::HostNotFoundError;
    case QAbstractSocket::SocketTimeoutError:
        return QNetworkReply::TimeoutError;
    default:
        return QNetworkReply::UnknownNetworkError;
    }
}

} // namespace

QByteArray HttpExchange::requestHead(const UrlRequest& request)
{
    const QUrl& url = request.request.url();
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty()) {
        target = "/";
    }
    if (url.hasQuery()) {
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    }
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':')) {
        host = '[' + host + ']';
    }
    if (url.port(80) != 80) {
        host += ':' + QByteArray::number(url.port());
    }
    QByteArray head =
        request.method + ' ' + target + " HTTP/1.1\r\nHost: " + host + "\r\nAccept-Encoding: gzip, deflate\r\n";
    for (const QByteArray& name : request.request.rawHeaderList()) {
        head += name + ": " + request.request.rawHeader(name) + "\r\n";
    }
    if (request.body || request.method == "PUT" || request.method == "POST") {
        head += "Content-Length: " + QByteArray::number(request.body ? request.body->size() : 0) + "\r\n";
    }
    return head + "\r\n";
}

namespace {

// The bytes the kernel did not take at once from a connected socket with nothing queued. A request is a few hundred
// bytes that the kernel nearly always takes whole; queued in the socket instead, they would wait for the event loop
// to report the socket writable, and QAbstractSocket turns its write watch on for that and off again, each change a
// wake-up and another turn of the glib loop, for every request of every light. A failure is left to the socket: it
// meets it again with the rest and reports it as it reports every other.
QByteArray sendAtOnce(QTcpSocket& socket, const QByteArray& bytes)
{
    if (socket.state() != QAbstractSocket::ConnectedState || socket.bytesToWrite() > 0) {
        return bytes;
    }
    const ssize_t sent = ::send(static_cast<int>(socket.socketDescriptor()), bytes.constData(),
                                static_cast<size_t>(bytes.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
    return sent > 0 ? bytes.sliced(sent) : bytes;
}

} // namespace

QString HttpExchange::errorDomain()
{
    return QStringLiteral("HTTPDeviceConnection");
}

HttpExchange::HttpExchange(const UrlRequest& request, QByteArray head, Clock& clock,
                           std::optional<QHostAddress> address, QObject* parent)
    : QObject(parent), m_request(request), m_head(std::move(head)), m_address(std::move(address)),
      m_deadline(clock.createTimer(Timer::Mode::singleShot)), m_parser(request.method == "HEAD"),
      m_sharesConnections(request.method == "GET" || request.method == "HEAD")
{
    connect(m_deadline.get(), &Timer::timeout, this, &HttpExchange::timedOut);
}

HttpExchange::~HttpExchange()
{
    m_ended = true;
    if (m_socket != nullptr) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

void HttpExchange::start(Completion completion, QTcpSocket* openConnection)
{
    m_completion = std::move(completion);
    m_deadline->start(std::chrono::milliseconds(m_request.request.transferTimeout()));
    if (openConnection == nullptr) {
        connectAnew();
        return;
    }
    m_reused = true;
    use(openConnection);
    sendRequest();
}

QTcpSocket* HttpExchange::takeOpenConnection()
{
    if (!m_reusable) {
        return nullptr;
    }
    m_reusable = false;
    QTcpSocket* socket = std::exchange(m_socket, nullptr);
    socket->disconnect(this);
    socket->setParent(nullptr);
    return socket;
}

void HttpExchange::use(QTcpSocket* socket)
{
    m_socket = socket;
    m_socket->setParent(this);
    connect(m_socket, &QTcpSocket::connected, this, &HttpExchange::sendRequest);
    connect(m_socket, &QTcpSocket::readyRead, this, &HttpExchange::readReply);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &HttpExchange::socketFailed);
    connect(m_socket, &QTcpSocket::disconnected, this, &HttpExchange::disconnected);
}

void HttpExchange::connectAnew()
{
    auto* socket = new QTcpSocket();
    // A light is only ever reached directly.
    static const QNetworkProxy direct(QNetworkProxy::NoProxy);
    socket->setProxy(direct);
    use(socket);
    const quint16 port = static_cast<quint16>(m_request.request.url().port(80));
    if (m_address) {
        // No lookup: a ".local" name of a light that has just left keeps the resolver busy for seconds, and Qt's
        // teardown waits for every lookup under way, so the program could not quit meanwhile.
        m_socket->connectToHost(*m_address, port);
        return;
    }
    m_socket->connectToHost(m_request.request.url().host(), port);
}

void HttpExchange::connectionFailed(int code, const QString& text)
{
    // Only a request that shares connections is ever sent over a reused one.
    if (!m_reused || m_parser.started()) {
        endWithNetworkError(code, text);
        return;
    }
    m_reused = false;
    QTcpSocket* stale = std::exchange(m_socket, nullptr);
    stale->disconnect(this);
    stale->abort();
    // Its signal may be running right now.
    stale->deleteLater();
    m_parser = HttpReplyParser(m_request.method == "HEAD");
    connectAnew();
}

void HttpExchange::cancel()
{
    QMetaObject::invokeMethod(
        this,
        [this] { endWithNetworkError(QNetworkReply::OperationCanceledError, QStringLiteral("Operation canceled")); },
        Qt::QueuedConnection);
}

void HttpExchange::sendRequest()
{
    QByteArray bytes = m_head;
    if (m_request.body) {
        bytes += *m_request.body;
    }
    if (const QByteArray rest = sendAtOnce(*m_socket, bytes); !rest.isEmpty()) {
        m_socket->write(rest);
    }
}

void HttpExchange::readReply()
{
    if (m_ended) {
        return;
    }
    const QByteArray data = m_socket->read(readChunkSize);
    switch (m_parser.feed(data)) {
    case HttpReplyParser::Status::complete:
        answered();
        return;
    case HttpReplyParser::Status::failed: {
        const bool tooLarge = m_parser.failure() == HttpReplyParser::Failure::headTooLarge ||
                              m_parser.failure() == HttpReplyParser::Failure::bodyTooLarge;
        endWithOwnError(tooLarge ? ErrorCode::replyTooLarge : ErrorCode::malformedReply, m_parser.failureText());
        return;
    }
    case HttpReplyParser::Status::needMore:
        break;
    }
    if (m_socket->bytesAvailable() > 0) {
        // Later, so other lights' replies get their turn.
        QMetaObject::invokeMethod(this, &HttpExchange::readReply, Qt::QueuedConnection);
    }
}

void HttpExchange::socketFailed()
{
    if (m_socket->error() == QAbstractSocket::RemoteHostClosedError) {
        // The light closing its side ends the reply; disconnected() judges it.
        return;
    }
    connectionFailed(networkErrorOf(m_socket->error()), m_socket->errorString());
}

void HttpExchange::disconnected()
{
    while (!m_ended && m_socket->bytesAvailable() > 0) {
        readReply();
    }
    if (m_ended) {
        return;
    }
    if (m_parser.finish() == HttpReplyParser::Status::complete) {
        answered();
        return;
    }
    connectionFailed(
        QNetworkReply::RemoteHostClosedError,
        QStringLiteral("Connection closed by %1 before the reply ended").arg(m_request.request.url().host()));
}

void HttpExchange::timedOut()
{
    if (!m_parser.started()) {
        // As QNetworkAccessManager reports a transfer timeout.
        endWithNetworkError(QNetworkReply::OperationCanceledError, QStringLiteral("Operation canceled"));
        return;
    }
    endWithOwnError(
        ErrorCode::replyTooSlow,
        QStringLiteral("the reply did not arrive whole within %1 ms").arg(m_request.request.transferTimeout()));
}

void HttpExchange::answered()
{
    const int status = m_parser.statusCode();
    if (status >= 300 && status <= 399) {
        const QByteArray location = m_parser.headerValue("Location").value_or(QByteArray());
        endWithOwnError(ErrorCode::redirected,
                        QStringLiteral("the light answered with a redirect to %1, which is not followed")
                            .arg(QString::fromUtf8(location)));
        return;
    }
    end({m_parser.body(), HttpResponse{status, m_parser.headerFields()}, std::nullopt});
}

void HttpExchange::endWithNetworkError(int code, const QString& text)
{
    end({std::nullopt, std::nullopt, TransportError{QStringLiteral("QNetworkReply"), code, text, {}}});
}

void HttpExchange::endWithOwnError(ErrorCode code, const QString& text)
{
    end({std::nullopt, std::nullopt, TransportError{errorDomain(), static_cast<qint64>(code), text, {}}});
}

void HttpExchange::end(const Outcome& outcome)
{
    if (m_ended) {
        return;
    }
    m_ended = true;
    m_deadline->stop();
    m_reusable = m_sharesConnections && !outcome.error && m_parser.leavesConnectionOpen() &&
                 m_socket->state() == QAbstractSocket::ConnectedState && m_socket->bytesAvailable() == 0;
    if (!m_reusable) {
        // Nothing more of this reply is read: the connection is dropped, whatever the light still sends.
        m_socket->abort();
    }
    // The completion may destroy this exchange once it has taken the open connection (see the header).
    const Completion completion = std::exchange(m_completion, {});
    completion(outcome);
}
