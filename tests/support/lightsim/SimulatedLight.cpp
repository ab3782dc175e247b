/*
 * Plays the light behind both transports. HTTP requests enter through receive() and secure ones
 * through the endpoint; both call exchange(), which records the request, asks the fault script and
 * calls answer(), directly or after a stall. answer() lets the API act on the shared state and
 * hands the result to the transport's responder, which applies any fault left to spoil it. An
 * accepted firmware execute ends in restart(), whose m_restarting flag holds back answers until
 * its timer fires.
 */
#include "tests/support/lightsim/SimulatedLight.h"

#include "platform/Clock.h"
#include "tests/support/lightsim/HttpConnection.h"
#include "tests/support/lightsim/HttpServer.h"
#include "tests/support/lightsim/LightApi.h"
#include "tests/support/lightsim/LightSimLog.h"
#include "tests/support/lightsim/SecureLightEndpoint.h"
#include "tests/support/lightsim/ServerUrl.h"

#include <QTimer>

namespace {

// A JSON object of exactly `size` bytes (at least the bytes of its frame).
QByteArray paddedJson(qsizetype size)
{
    // The frame takes 14 bytes, so a size of 100 gives 86 padding bytes, and a size of 5 still
    // gives 14 bytes in all.
    const QByteArray open = R"({"padding":")";
    const QByteArray close = R"("})";
    return open + QByteArray(qMax<qsizetype>(0, size - open.size() - close.size()), 'x') + close;
}

// Not JSON, and not valid UTF-8 either.
const QByteArray garbageBody = QByteArray::fromHex("fffe7b226f6e223a01c328207e7e00");

// Sends the light's answer the way the fault spoils it.
void respondSpoiled(HttpConnection& connection, LightHttpResponse response, const Fault& fault)
{
    switch (fault.kind) {
    case Fault::Kind::Reset:
        connection.respondAndReset(response);
        return;
    case Fault::Kind::Drop:
        connection.drop();
        return;
    // Replaces the light's own answer, status included; the request has still been carried out.
    case Fault::Kind::Oversized:
        connection.respond({200, paddedJson(fault.size)});
        return;
    case Fault::Kind::Truncated:
        // An empty body has nothing to cut, so an opened but unfinished object stands in for it.
        // Otherwise the first half is kept: 20 bytes of 41.
        response.body = response.body.isEmpty() ? QByteArray("{\"") : response.body.first(response.body.size() / 2);
        connection.respond(response);
        return;
    case Fault::Kind::Garbage:
        connection.respond({200, garbageBody});
        return;
    // These do not arrive as something to spoil: exchange() turns a stall into a delay, and
    // answer() deals with the other two itself.
    case Fault::Kind::Status:
    case Fault::Kind::Stall:
    case Fault::Kind::Silence:
        connection.respond(response);
        return;
    }
}

} // namespace

SimulatedLight::SimulatedLight(const SimulatedProduct& product, const QString& serialNumber, QObject* parent)
    : QObject(parent), m_api(std::make_unique<LightApi>(product, serialNumber)), m_serialNumber(serialNumber),
      m_server(new HttpServer(this))
{
    connect(m_server, &HttpServer::requestReceived, this, &SimulatedLight::receive);
}

SimulatedLight::~SimulatedLight() = default;

bool SimulatedLight::listen(const QHostAddress& address, quint16 port)
{
    if (!m_server->listen(address, port)) {
        return false;
    }
    // Kept because port 0 is replaced by the port actually bound, and because
    // setRefusesConnections(false) needs the same address and port after the server has closed.
    m_address = m_server->serverAddress();
    m_port = m_server->serverPort();
    return true;
}

void SimulatedLight::close()
{
    m_server->close();
}

bool SimulatedLight::isListening() const
{
    return m_server->isListening();
}

QHostAddress SimulatedLight::address() const
{
    return m_address;
}

quint16 SimulatedLight::port() const
{
    return m_port;
}

bool SimulatedLight::setRefusesConnections(bool refuses)
{
    if (refuses) {
        m_server->close();
        return true;
    }
    return m_server->isListening() || m_server->listen(m_address, m_port);
}

QUrl SimulatedLight::baseUrl() const
{
    return serverUrl(QStringLiteral("http"), address(), port());
}

QString SimulatedLight::errorString() const
{
    return m_server->errorString();
}

bool SimulatedLight::listenSecure(const QHostAddress& address, const SecureLightCredentials& credentials, quint16 port)
{
    // A second call replaces the endpoint: its clients, closings and handshake hosts go with it,
    // and pointers taken from secureEndpoint() before are no longer valid. When listening fails
    // the new endpoint stays, so that its errorString() can be read.
    delete m_secure;
    m_secure = new SecureLightEndpoint(*this, credentials, this);
    return m_secure->listen(address, port);
}

SecureLightEndpoint* SimulatedLight::secureEndpoint() const
{
    return m_secure;
}

const SimulatedProduct& SimulatedLight::product() const
{
    return m_api->state().product();
}

QString SimulatedLight::serialNumber() const
{
    return m_serialNumber;
}

Json SimulatedLight::state(LightDocument document) const
{
    return m_api->state().document(document);
}

std::optional<SceneEffect> SimulatedLight::sceneEffect() const
{
    return m_api->state().sceneEffect();
}

void SimulatedLight::setState(LightDocument document, const Json& value)
{
    m_api->state().setDocument(document, value);
    if (m_secure != nullptr) {
        // Pushes the document as read back from the state, so clients see what setDocument()
        // stored rather than the value passed in.
        m_secure->notify(document, m_api->state().document(document));
    }
}

void SimulatedLight::setForbidden(const QString& path, bool forbidden)
{
    m_api->setForbidden(path, forbidden);
}

FaultScript& SimulatedLight::faults()
{
    return m_faults;
}

void SimulatedLight::setStallClock(Clock& clock)
{
    m_stallClock = &clock;
}

void SimulatedLight::setRestartDuration(std::chrono::milliseconds duration)
{
    m_restartDuration = duration;
}

bool SimulatedLight::isRestarting() const
{
    return m_restarting;
}

const QList<FirmwareReceiver::Piece>& SimulatedLight::firmwarePieces() const
{
    return m_api->firmware().pieces();
}

QByteArray SimulatedLight::firmwareImage() const
{
    return m_api->firmware().image();
}

void SimulatedLight::dropConnections()
{
    m_server->dropConnections();
}

int SimulatedLight::acceptedConnectionCount() const
{
    return m_server->acceptedConnectionCount();
}

int SimulatedLight::openConnectionCount() const
{
    return m_server->openConnectionCount();
}

void SimulatedLight::setKeepsConnections(bool keeps)
{
    m_server->setKeepsConnections(keeps);
}

const QList<RecordedRequest>& SimulatedLight::requests() const
{
    return m_requests;
}

QList<RecordedRequest> SimulatedLight::requestsTo(const QByteArray& method, const QString& path) const
{
    // The global qualifier is needed: inside the class the plain name finds this member, which
    // takes no list.
    return ::requestsTo(m_requests, method, path);
}

void SimulatedLight::clearRequests()
{
    // The request counter runs on: after three requests and a clear, the next record is number 4.
    // Faults are looked up with that number.
    m_requests.clear();
}

void SimulatedLight::receive(const QPointer<HttpConnection>& connection, const HttpRequest& request)
{
    exchange(QPointer<QObject>(connection.data()), request,
             [connection](const LightHttpResponse& response, const QString&, const std::optional<Fault>& spoil) {
                 if (connection.isNull()) {
                     return;
                 }
                 if (spoil) {
                     respondSpoiled(*connection, response, *spoil);
                 } else {
                     connection->respond(response);
                 }
             });
}

void SimulatedLight::exchange(const QPointer<QObject>& channel, const HttpRequest& request, Responder respond)
{
    const RecordedRequest record{++m_requestCount,
                                 request.method,
                                 request.path,
                                 request.query,
                                 request.headers,
                                 request.body,
                                 std::chrono::steady_clock::now()};
    // Recorded before anything can hold the answer back, so requests that are silenced, dropped or
    // sent during a restart are listed too.
    m_requests.append(record);
    qCDebug(lightSimLog) << m_serialNumber << record.number << request.method << request.path << request.query;
    // Comes before the fault script is asked, so a directly connected slot can still script a
    // fault for this very request.
    emit requestReceived(record);

    // Returning here leaves the fault script unasked, so a request during a restart takes no fault
    // from it.
    if (m_restarting) {
        return; // a restarting light hears nothing
    }
    const std::optional<Fault> fault = m_faults.take(record.number, request.method, request.path);
    if (fault && fault->kind == Fault::Kind::Stall) {
        // The request is copied because the caller's reference may be gone when the delay ends. No
        // fault is passed on: a stall only delays, and the API then answers from the state as it
        // is at that moment.
        auto answerLater = [this, channel, request, respond = std::move(respond)] {
            answer(channel, request, std::nullopt, respond);
        };
        if (m_stallClock != nullptr) {
            m_stallClock->singleShot(fault->delay, this, std::move(answerLater));
        } else {
            QTimer::singleShot(fault->delay, this, std::move(answerLater));
        }
        return;
    }
    answer(channel, request, fault, respond);
}

void SimulatedLight::answer(const QPointer<QObject>& channel, const HttpRequest& request,
                            const std::optional<Fault>& fault, const Responder& respond)
{
    // Checked again because a stall lies between exchange() and here: the client may have left, or
    // another request may have started a restart.
    if (channel.isNull() || m_restarting) {
        return;
    }
    // Silence, Drop and Status return before the API is called, so the request changes nothing.
    // With Reset, Oversized, Truncated and Garbage it takes effect, and only the answer is
    // spoiled.
    if (fault && fault->kind == Fault::Kind::Silence) {
        return;
    }
    if (fault && fault->kind == Fault::Kind::Drop) {
        respond({}, {}, fault);
        return;
    }
    if (fault && fault->kind == Fault::Kind::Status) {
        // The body is the scripted one, else the current document at that path, else empty. There
        // is nothing left to spoil, so no fault is passed to the transport.
        respond({fault->status, fault->body.value_or(m_api->documentBody(request.path).value_or(QByteArray()))}, {},
                std::nullopt);
        return;
    }

    const LightApi::Answer reply = m_api->handle(request);
    if (!reply.rejection.isEmpty()) {
        qCInfo(lightSimLog).noquote() << m_serialNumber << "answered" << request.method << request.path << "with"
                                      << reply.response.status << "-" << reply.rejection;
    }
    // Answered before restarting, so the client that sent the execute learns that it was taken;
    // its connection is cut only when the restart time ends.
    respond(reply.response, reply.rejection, fault);
    if (reply.restartWith) {
        restart(*reply.restartWith);
    }
}

void SimulatedLight::restart(const FirmwareReceiver::Version& version)
{
    qCInfo(lightSimLog).noquote() << m_serialNumber << "restarts with firmware" << version.text << version.buildNumber;
    m_restarting = true;
    // Runs on real time even when a stall clock is set. The flag is cleared after the new version
    // is installed and before the signal, so a slot of restarted() can send requests and sees the
    // new firmware.
    QTimer::singleShot(m_restartDuration, this, [this, version] {
        // The light's network stack comes back empty: every connection it had is gone.
        m_server->dropConnections();
        if (m_secure != nullptr) {
            m_secure->dropConnections();
        }
        m_api->state().installFirmware(version.text, version.buildNumber);
        m_restarting = false;
        emit restarted();
    });
}
