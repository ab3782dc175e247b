/*
 * Carries one POST through connecting, sending and reading the reply, blocking in short waits.
 * send moves reached.stage forward as each phase begins, so that noReply can tell the caller where
 * the exchange stopped. Once the blank line after the head has arrived, parseHead checks the
 * status line and collects the headers, and readBody fetches the rest within the size limit.
 * Giving up before the head is complete yields nothing, but giving up during the body still
 * returns the reply with what has arrived.
 */
#include "telemetry/core/HttpPost.h"

#include <QSslSocket>

#include <algorithm>
#include <memory>

namespace {

// Waits in short steps so that the caller can give up in between.
bool waitFor(const std::function<bool()>& step, const std::function<bool()>& shouldGiveUp)
{
    // Asked before the first step too, so a caller who has already given up waits for nothing.
    // False means given up and nothing else: a step that detects a failure has to answer true to
    // end the loop.
    while (!shouldGiveUp()) {
        if (step()) {
            return true;
        }
    }
    return false;
}

std::optional<HttpPost::Reply> parseHead(const QByteArray& head)
{
    const QList<QByteArray> lines = head.split('\n');
    // "HTTP/1.1 200 OK\r" splits into "HTTP/1.1", "200" and "OK". value() gives an empty array for
    // a missing part, so a short or empty line fails the checks below instead of reading out of
    // range.
    const QList<QByteArray> statusLine = lines.value(0).trimmed().split(' ');
    bool ok = false;
    const int status = statusLine.value(1).toInt(&ok);
    if (!statusLine.value(0).startsWith("HTTP/1.") || !ok || status < 100 || status > 599) {
        return std::nullopt;
    }
    HttpPost::Reply reply;
    reply.status = status;
    for (qsizetype index = 1; index < lines.size(); ++index) {
        const QByteArray& line = lines[index];
        const qsizetype colon = line.indexOf(':');
        // Lines without a name before the colon are skipped. Names are lowered because
        // Reply::header compares them exactly.
        if (colon > 0) {
            reply.headers.append({line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed()});
        }
    }
    return reply;
}

// The body as far as it arrives: up to its Content-Length, else until the service closes (the request asked it to),
// at most maximumReplyBodyBytes. A body cut short is kept as it came; only the status decides.
void readBody(QSslSocket& socket, HttpPost::Reply& reply, const std::function<bool()>& shouldGiveUp,
              const std::function<void()>& madeProgress)
{
    bool hasLength = false;
    const qsizetype length = reply.header("content-length").toLongLong(&hasLength);
    // These statuses never carry a body, whatever the headers say.
    const bool bodiless = reply.status == 204 || reply.status == 304 || reply.status < 200;
    // A length of 100000 is cut to 65536, a negative one becomes 0, and a missing or unreadable
    // one asks for the full 65536.
    const qsizetype wanted = bodiless ? 0
                                      : std::clamp<qsizetype>(hasLength ? length : HttpPost::maximumReplyBodyBytes, 0,
                                                              HttpPost::maximumReplyBodyBytes);
    while (reply.body.size() < wanted && !shouldGiveUp()) {
        // Taken before the read, so that bytes which came in just before the close are still
        // collected before the loop ends.
        const bool closed = socket.state() == QAbstractSocket::UnconnectedState;
        const QByteArray piece = socket.read(wanted - reply.body.size());
        if (!piece.isEmpty()) {
            madeProgress();
        }
        reply.body += piece;
        if (closed || reply.body.size() >= wanted) {
            break;
        }
        socket.waitForReadyRead(HttpPost::pollIntervalMs);
    }
    // The body starts with whatever followed the head in the same read, which can already be more
    // than wanted, for example with a 204.
    reply.body.truncate(wanted);
}

} // namespace

QString HttpPost::Failure::description() const
{
    QString text;
    switch (stage) {
    case Stage::connecting:
        text = QStringLiteral("while connecting");
        break;
    case Stage::sending:
        text = QStringLiteral("while sending");
        break;
    case Stage::awaitingReply:
        text = QStringLiteral("while waiting for the reply");
        break;
    case Stage::malformedReply:
        text = QStringLiteral("the reply was not HTTP");
        break;
    }
    return socketError.isEmpty() ? text : QStringLiteral("%1 (%2)").arg(text, socketError);
}

QByteArray HttpPost::Reply::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key == name) {
            return value;
        }
    }
    return {};
}

std::optional<HttpPost::Reply> HttpPost::send(const QUrl& url, const QList<QPair<QByteArray, QByteArray>>& headers,
                                              const QByteArray& body, const std::function<bool()>& shouldGiveUp,
                                              const std::function<void()>& madeProgress, Failure* failure)
{
    // madeProgress is optional, and calling an empty std::function would throw.
    const auto progressed = [&madeProgress] {
        if (madeProgress) {
            madeProgress();
        }
    };
    const bool encrypted = url.scheme() == QLatin1String("https");
    const int port = url.port(encrypted ? 443 : 80);
    const auto socket = std::make_unique<QSslSocket>();
    if (encrypted) {
        socket->connectToHostEncrypted(url.host(), quint16(port));
    } else {
        socket->connectToHost(url.host(), quint16(port));
    }
    const auto connected = [&] {
        return encrypted ? socket->waitForEncrypted(pollIntervalMs) : socket->waitForConnected(pollIntervalMs);
    };
    const auto failed = [&] { return socket->state() == QAbstractSocket::UnconnectedState; };
    Failure reached;
    const auto noReply = [&] {
        // The socket's text is passed on only when the connection is gone; after giving up on a
        // live one, socketError stays empty.
        if (failed()) {
            reached.socketError = socket->errorString();
        }
        if (failure != nullptr) {
            *failure = reached;
        }
        return std::nullopt;
    };
    // The wait also ends with true when the connection fails, hence the second look at failed().
    if (!waitFor([&] { return connected() || failed(); }, shouldGiveUp) || failed()) {
        return noReply();
    }
    reached.stage = Failure::Stage::sending;
    progressed();

    QByteArray request = "POST " + url.path(QUrl::FullyEncoded).toLatin1() +
                         " HTTP/1.1\r\nHost: " + url.host(QUrl::FullyEncoded).toLatin1() + ':' +
                         QByteArray::number(port) + "\r\nContent-Length: " + QByteArray::number(body.size()) +
                         "\r\nConnection: close\r\n";
    for (const auto& [name, value] : headers) {
        request += name + ": " + value + "\r\n";
    }
    request += "\r\n" + body;
    socket->write(request);
    const auto written = [&] {
        if (socket->bytesToWrite() == 0 || failed()) {
            return true;
        }
        if (socket->waitForBytesWritten(pollIntervalMs)) {
            progressed();
        }
        // Not finished yet: false sends waitFor round again, which asks shouldGiveUp before the
        // next wait.
        return false;
    };
    if (!waitFor(written, shouldGiveUp) || failed()) {
        return noReply();
    }
    reached.stage = Failure::Stage::awaitingReply;

    QByteArray head;
    for (;;) {
        // Read before looking at the state: the service may answer and close at once.
        const bool closed = failed();
        const QByteArray piece = socket->readAll();
        if (!piece.isEmpty()) {
            progressed();
        }
        head += piece;
        // For "HTTP/1.1 200 OK\r\n\r\nhi" end is 15, and the body starts 4 bytes later, at 19,
        // with "hi".
        if (const qsizetype end = head.indexOf("\r\n\r\n"); end >= 0) {
            std::optional<Reply> reply = parseHead(head.left(end));
            if (!reply) {
                reached.stage = Failure::Stage::malformedReply;
                return noReply();
            }
            reply->body = head.mid(end + 4);
            readBody(*socket, *reply, shouldGiveUp, progressed);
            return reply;
        }
        // So much data without the closing blank line counts as a malformed reply rather than as a
        // missing one.
        if (head.size() > maximumReplyHeadBytes) {
            reached.stage = Failure::Stage::malformedReply;
        }
        if (closed || head.size() > maximumReplyHeadBytes || shouldGiveUp()) {
            return noReply();
        }
        socket->waitForReadyRead(pollIntervalMs);
    }
}
