/*
 * Plays an ingestion endpoint for tests, taking note of bad requests instead of rejecting them.
 * handle() passes a request to check(), reads the event out of its body, has the queued replies
 * answer it and records the event with the status sent. A failed check only adds a text to the
 * problems and leaves the answer as it is, so a test must look at the problems as well as at the
 * received events.
 */
#include "tests/support/ingestion/FakeIngestionServer.h"

#include "tests/support/lightsim/HttpServer.h"

#include <QDateTime>

#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace {

// Returns the code as lower-case hex. HMAC() writes the real length, 32 bytes for SHA-256, so the
// result has 64 characters; the buffer has room for the largest digest OpenSSL offers.
QByteArray hmacSha256Hex(const QByteArray& key, const QByteArray& message)
{
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.constData(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(message.constData()), static_cast<size_t>(message.size()), mac,
         &length);
    return QByteArray(reinterpret_cast<const char*>(mac), static_cast<qsizetype>(length)).toHex();
}

} // namespace

FakeIngestionServer::FakeIngestionServer(QObject* parent)
    : QObject(parent), m_server(HttpServer::onLoopback("the fake ingestion server", this, &FakeIngestionServer::handle))
{
    // Remembered so that the address stays the same while the server is closed and setDown(false)
    // can listen on it again.
    m_port = m_server->serverPort();
}

FakeIngestionServer::~FakeIngestionServer() = default;

QString FakeIngestionServer::url() const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(QLatin1String(path));
}

QString FakeIngestionServer::urlTemplate() const
{
    // QString::arg replaces only a percent sign followed by digits, so "%@" stays in the text as
    // the template's own placeholder.
    return QStringLiteral("http://127.0.0.1:%1/%@/track").arg(m_port);
}

void FakeIngestionServer::setDown(bool down)
{
    // Closing stops new connections, and those already open are dropped separately. When coming up
    // again, a failure to listen ends the process, as the tests could not go on without the port.
    if (down) {
        m_server->close();
        m_server->dropConnections();
    } else if (!m_server->listen(QHostAddress(QStringLiteral("127.0.0.1")), m_port)) {
        qFatal("the fake ingestion server cannot listen again: %s", qPrintable(m_server->errorString()));
    }
}

QStringList FakeIngestionServer::acceptedInsertIds() const
{
    QStringList ids;
    for (const Received& event : m_received) {
        // An event still unanswered has status 0 and so is left out.
        if (event.status >= 200 && event.status <= 299) {
            ids.append(event.insertId);
        }
    }
    return ids;
}

// Checks carry on after a failure, so one request can leave several problems. Only a body of the
// wrong shape ends them early, because the later checks read its members.
void FakeIngestionServer::check(const HttpRequest& request)
{
    const auto problem = [this](const QString& text) { m_problems.append(text); };
    if (request.method != "POST" || request.path != QLatin1String(path)) {
        problem(QStringLiteral("request %1 %2").arg(QString::fromLatin1(request.method), request.path));
    }
    if (request.header("Content-Type") != "application/json") {
        problem(QStringLiteral("Content-Type %1").arg(QString::fromLatin1(request.header("Content-Type"))));
    }
    if (request.header("X-API-Key") != apiKey) {
        problem(QStringLiteral("X-API-Key %1").arg(QString::fromLatin1(request.header("X-API-Key"))));
    }
    const QByteArray timestamp = request.header("X-Timestamp");
    const QDateTime time =
        QDateTime::fromString(QString::fromLatin1(timestamp), QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
    // The length refuses variants such as fractions of a second: ten characters of date, the T,
    // eight of time and the Z make 20. A missing header fails here too.
    if (timestamp.size() != 20 || !time.isValid()) {
        problem(QStringLiteral("X-Timestamp %1").arg(QString::fromLatin1(timestamp)));
    }
    // The signature is computed over the bytes as they arrived, before any parsing, so differences
    // in JSON formatting cannot hide a mismatch.
    if (request.header("X-Signature") != hmacSha256Hex(secret, request.body + '\n' + timestamp)) {
        problem(QStringLiteral("signature does not match"));
    }
    const std::optional<Json> body = JsonCoding::parse(request.body);
    // Two members, with both names present, means there is no third.
    if (!body || !body->is_object() || body->size() != 2 || !body->contains("event") || !body->contains("properties")) {
        problem(QStringLiteral("body %1").arg(QString::fromUtf8(request.body)));
        return;
    }
    // nlohmann's objects keep their keys sorted: a compact, sorted body reads back to the same bytes.
    if (QByteArray::fromStdString(body->dump()) != request.body) {
        problem(QStringLiteral("body is not compact with sorted keys: %1").arg(QString::fromUtf8(request.body)));
    }
    // The body is const, and nlohmann's operator[] must not be given an absent key on a const
    // object; the return above guarantees the key.
    const Json& properties = (*body)["properties"];
    if (!properties.is_object() || !properties.contains("$insert_id") || !properties["$insert_id"].is_string() ||
        !properties.contains("$time") || !properties["$time"].is_number_integer()) {
        problem(QStringLiteral("properties lack $insert_id or $time: %1").arg(QString::fromUtf8(request.body)));
    }
}

void FakeIngestionServer::handle(const QPointer<HttpConnection>& connection, const HttpRequest& request)
{
    check(request);
    Received event;
    // Parsed again and read leniently: a request that failed its checks is still recorded, with
    // empty fields where the body gave nothing.
    if (const std::optional<Json> body = JsonCoding::parse(request.body); body && body->is_object()) {
        event.eventName = JsonCoding::string(*body, "event").value_or(QString());
        event.properties = body->value("properties", Json::object());
        if (const Json* properties = JsonCoding::member(*body, "properties")) {
            event.insertId = JsonCoding::string(*properties, "$insert_id").value_or(QString());
        }
    }
    // Without a reply the status keeps its initial 0.
    if (const std::optional<LightHttpResponse> reply = m_replies.answer(connection)) {
        event.status = reply->status;
    }
    m_received.append(event);
}
