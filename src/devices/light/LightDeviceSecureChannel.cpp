// The secure WebSocket channel of a light whose class speaks it: its creation, reconnection and end, and the
// documents the light pushes over it.

#include "devices/light/LightDevice.h"

#include "foundation/logging/Logger.h"
#include "platform/Clock.h"
#include "securechannel/websocket/Socketra.h"
#include "securechannel/websocket/WebSocketDeviceConnection.h"

#include <QPointer>
#include <QUrl>

bool LightDevice::startWebSocketConnection()
{
    if (m_webSocketConnection) {
        // Does nothing while a socket exists; otherwise opens a new one for the channel that lost it.
        m_webSocketConnection->connect();
        return true;
    }
    const std::optional<QString> base = baseURL();
    const std::optional<QString> folder = certificatesDirectoryName();
    const QUrl url = base ? QUrl(*base, QUrl::StrictMode) : QUrl();
    if (!url.isValid() || !folder) {
        return false;
    }
    // The channel stays this light's transport while it cannot be made, but making it loads the authority from
    // disk: it is tried again only after a growing pause, and the reason is logged once per run of failures.
    const qint64 now = Clock::now();
    if (m_webSocketCreationBackoff.isWaiting(now)) {
        return true;
    }
    QPointer<LightDevice> self(this);
    CertificateResult<std::unique_ptr<WebSocketDeviceConnection>> created =
        WebSocketDeviceConnection::create(url, *folder, [self](RequestUrl path, const std::optional<QByteArray>& data) {
            if (self) {
                self->handleReceivedData(path, data, ReceivedDataSource::webSocket);
            }
        });
    if (!created) {
        if (m_webSocketCreationBackoff.failures() == 0) {
            const CertificateError& error = created.error();
            const TransportError shown{error.domain(), error.code(), error.localizedDescription(), {}};
            LD_LOG(Error, JsonRpc,
                   QStringLiteral("could not create WebSocket device connection: %1").arg(shown.text()));
        }
        m_webSocketCreationBackoff.recordFailure(now, false);
        return true;
    }
    m_webSocketCreationBackoff.reset();
    m_webSocketConnection = created.take();
    m_webSocketConnection->connect();
    return true;
}

void LightDevice::closeWebSocketConnection()
{
    if (m_webSocketConnection) {
        m_webSocketConnection->closeSocket(Socketra::normalClosure);
    }
    m_webSocketConnection.reset();
}
