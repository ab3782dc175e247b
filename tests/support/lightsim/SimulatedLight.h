#pragma once

#include "tests/support/lightsim/FaultScript.h"
#include "tests/support/lightsim/FirmwareReceiver.h"
#include "tests/support/lightsim/LightState.h"
#include "tests/support/lightsim/RecordedRequest.h"
#include "tests/support/lightsim/SimulatedProduct.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

class Clock;
class HttpConnection;
class HttpServer;
class LightApi;
class SecureLightEndpoint;
struct HttpRequest;
struct LightHttpResponse;
struct SecureLightCredentials;

// A light on the loopback network for tests, benchmarks and developers: an HTTP/1.1 server on a 127.0.0.N address
// that serves the device API of one product model, keeps the light's documents, records every request and does
// what the test scripts (status codes, stalls, silence, resets, broken bodies, a forbidden path, the user pressing
// its buttons).
//
// Flow of a request: the transport parses it; the light numbers and records it; while the light restarts it stays
// unanswered; otherwise the fault script may replace or spoil the answer; the API answers it from the state. A
// taken firmware execute restarts the light: it answers nothing for the restart time, then resets every connection
// and comes back reporting the version and build read from the installed image.
//
// In secure mode the light also serves its API as JSON-RPC over a TLS WebSocket (SecureLightEndpoint); requests
// from both transports take the same way through the light and act on the same documents.
class SimulatedLight final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SimulatedLight)

public:
    SimulatedLight(const SimulatedProduct& product, const QString& serialNumber, QObject* parent = nullptr);
    ~SimulatedLight() override;

    // Port 0 takes any free port. Answers false (see errorString()) when the address cannot be bound.
    bool listen(const QHostAddress& address, quint16 port = 0);
    void close();
    bool isListening() const;
    // Where the light listens, or listened last.
    QHostAddress address() const;
    quint16 port() const;
    // A light that still answers pings while its HTTP server takes no connection (it hangs, or another program holds
    // its port closed): the server stops listening and resets the open connections, so every request is refused.
    // False listens again where it listened; answers false when that address cannot be bound again.
    bool setRefusesConnections(bool refuses);
    QUrl baseUrl() const; // "http://127.0.0.N:port"
    QString errorString() const;

    // Secure mode: a TLS WebSocket server beside the HTTP one, with the light's server identity. Answers false (see
    // the endpoint's errorString()) when the address cannot be bound.
    bool listenSecure(const QHostAddress& address, const SecureLightCredentials& credentials, quint16 port = 0);
    // Null until listenSecure() was called.
    SecureLightEndpoint* secureEndpoint() const;

    const SimulatedProduct& product() const;
    QString serialNumber() const;

    // The light's own documents, in its wire form. Setting one stands for the user changing the light by hand; in
    // secure mode the light then pushes it to its clients.
    Json state(LightDocument document) const;
    // The effect the strip plays for its script scene, decoded; nothing while it plays none.
    std::optional<SceneEffect> sceneEffect() const;
    void setState(LightDocument document, const Json& value);

    // A forbidden path answers 403 with its current document and takes no upload.
    void setForbidden(const QString& path, bool forbidden);
    FaultScript& faults();
    // The clock on which scripted stalls run; real time until set. Tests whose timeouts run on a manual clock give
    // it here, so that a stall and a timeout fall due in their order however busy the machine is. The clock
    // outlives the light.
    void setStallClock(Clock& clock);

    void setRestartDuration(std::chrono::milliseconds duration);
    bool isRestarting() const;
    const QList<FirmwareReceiver::Piece>& firmwarePieces() const;
    QByteArray firmwareImage() const;

    // Resets every open HTTP connection, as a light that drops its idle connections; it keeps listening.
    void dropConnections();
    // HTTP connections accepted since the light was made, and those open now.
    int acceptedConnectionCount() const;
    int openConnectionCount() const;
    // Whether HTTP connections stay open after an answer when the client asks (the default); when not, every
    // answer says "Connection: close" and closes.
    void setKeepsConnections(bool keeps);

    const QList<RecordedRequest>& requests() const;
    QList<RecordedRequest> requestsTo(const QByteArray& method, const QString& path) const;
    void clearRequests();

    // How a transport sends the light's answer: the response, spoiled as `spoil` says when it is given, and why
    // the light refused the request (empty when it took it).
    using Responder = std::function<void(const LightHttpResponse& response, const QString& rejection,
                                         const std::optional<Fault>& spoil)>;

    // The way of every request, whatever its transport: it is numbered and recorded, then answered through
    // `respond`, unless the light restarts, the fault script silences it or `channel` is gone before the answer.
    void exchange(const QPointer<QObject>& channel, const HttpRequest& request, Responder respond);

signals:
    void requestReceived(const RecordedRequest& request);
    void restarted();

private:
    void receive(const QPointer<HttpConnection>& connection, const HttpRequest& request);
    void answer(const QPointer<QObject>& channel, const HttpRequest& request, const std::optional<Fault>& fault,
                const Responder& respond);
    void restart(const FirmwareReceiver::Version& version);

    std::unique_ptr<LightApi> m_api;
    QString m_serialNumber;
    HttpServer* m_server;
    SecureLightEndpoint* m_secure = nullptr;
    QHostAddress m_address;
    quint16 m_port = 0;
    FaultScript m_faults;
    Clock* m_stallClock = nullptr;
    QList<RecordedRequest> m_requests;
    int m_requestCount = 0;
    std::chrono::milliseconds m_restartDuration{3000};
    bool m_restarting = false;
};
