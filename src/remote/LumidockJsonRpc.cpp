/*
 * Joins the connection front, the sessions and the protocol handler into one server. An accepted
 * socket goes from the front to the sessions, each text they receive goes to the handler, and a
 * reply returns to the session that asked. Device events travel the other way, as notifications
 * broadcast to every session. The session count gates that outgoing path, so with nobody connected
 * an event costs no encoding. The constructor only wires the parts; listening starts in create().
 */
#include "remote/LumidockJsonRpc.h"

#include "foundation/config/BundleVersion.h"
#include "foundation/logging/Logger.h"
#include "remote/HandshakeFront.h"
#include "remote/RemoteNotifications.h"
#include "remote/WebSocketSessions.h"

#include <QCoreApplication>
#include <QWebSocket>

namespace {

RemoteMethods::ApplicationInfo applicationInfo()
{
    const QString version = QCoreApplication::applicationVersion();
    return {version.isEmpty() ? QStringLiteral("1.0.0") : version, BundleVersion::buildNumber(), 1};
}

} // namespace

std::unique_ptr<LumidockJsonRpc> LumidockJsonRpc::create(int interfaceRevision, DeviceManager& manager, Clock& clock,
                                                         Ports ports, RemoteRecords::SceneColors sceneColors)
{
    if (interfaceRevision != 1) {
        return nullptr;
    }
    std::unique_ptr<LumidockJsonRpc> server(
        new LumidockJsonRpc(manager, clock, applicationInfo(), std::move(sceneColors)));
    // With {1804, 10} the offsets 0 to 9 try 1804 to 1813, stopping at the first port that opens.
    for (int offset = 0; offset < ports.count; ++offset) {
        if (server->m_front->listen(static_cast<quint16>(ports.first + offset))) {
            return server;
        }
    }
    LD_LOG(Info, JsonRpc, QStringLiteral("Failed to create Websocket"));
    return nullptr;
}

// Members are initialised in declaration order, which matters here: m_sceneColors takes over the
// argument before m_methods is given it, and m_methods exists before m_handler receives it.
LumidockJsonRpc::LumidockJsonRpc(DeviceManager& manager, Clock& clock, RemoteMethods::ApplicationInfo info,
                                 RemoteRecords::SceneColors sceneColors)
    : m_front(new HandshakeFront(clock, this)), m_sessions(new WebSocketSessions(this)),
      m_sceneColors(std::move(sceneColors)), m_methods(manager, std::move(info), m_sceneColors, this),
      m_handler(m_methods)
{
    connect(m_front, &HandshakeFront::accepted, m_sessions, &WebSocketSessions::handleConnection);
    connect(m_sessions, &WebSocketSessions::textReceived, this, &LumidockJsonRpc::handleText);
    if (QCoreApplication* application = QCoreApplication::instance()) {
        connect(application, &QCoreApplication::aboutToQuit, this, &LumidockJsonRpc::applicationWillTerminate);
    }
}

LumidockJsonRpc::~LumidockJsonRpc()
{
    // The announcement needs open sessions, so it comes before closeAll(). Both children are
    // deleted here because the QObject parent would delete them only after m_handler and m_methods
    // are gone.
    applicationWillTerminate();
    m_sessions->closeAll();
    delete m_sessions;
    delete m_front;
}

quint16 LumidockJsonRpc::port() const
{
    return m_front->serverPort();
}

qsizetype LumidockJsonRpc::sessionCount() const
{
    return m_sessions->count();
}

void LumidockJsonRpc::applicationWillTerminate()
{
    sendNotification(RemoteNotifications::makeNotification(RemoteNotificationKind::applicationClosing));
}

void LumidockJsonRpc::sendNotification(const JsonRpcNotification& notification)
{
    if (m_sessions->count() == 0) {
        return;
    }
    const QByteArray text = RemoteProtocolHandler::convertToData(notification);
    m_sessions->broadcast(text);
    LD_LOG(Info, JsonRpc, QStringLiteral("Send RPC notification with JSON: %1").arg(QString::fromUtf8(text)));
}

// Computed from the live count, so no flag has to be kept in step as sessions come and go.
bool LumidockJsonRpc::needsDeviceUpdates() const
{
    return m_sessions->count() > 0;
}

void LumidockJsonRpc::deviceEvent(DeviceEvent event, LightDevice* device)
{
    if (m_sessions->count() == 0 || !device) {
        return;
    }
    // An event that yields no notification ends here without a message.
    if (const std::optional<JsonRpcNotification> notification =
            RemoteNotifications::forEvent(event, *device, m_sceneColors)) {
        sendNotification(*notification);
    }
}

void LumidockJsonRpc::handleText(QWebSocket* session, const QByteArray& text)
{
    const std::optional<RemoteProtocolHandler::Reply> reply = m_handler.handleText(text);
    // JSON-RPC 2.0 has messages that get no answer; without a reply nothing is sent or logged.
    if (!reply) {
        return;
    }
    m_sessions->send(session, reply->text);
    const QString line = QStringLiteral("Send response: %1").arg(QString::fromUtf8(reply->text));
    if (reply->isError) {
        LD_LOG(Error, JsonRpc, line);
    } else {
        LD_LOG(Debug, JsonRpc, line);
    }
}
