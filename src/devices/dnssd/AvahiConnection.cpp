#include "devices/dnssd/AvahiConnection.h"

#include "foundation/logging/Logger.h"

#include <avahi-client/client.h>
#include <avahi-common/error.h>

#include <QTimer>

#include <algorithm>

AvahiConnection::AvahiConnection(Clock& clock, QObject* parent)
    : QObject(parent), m_reconnectTimer(clock.createTimer(Timer::Mode::singleShot))
{
    connect(m_reconnectTimer.get(), &Timer::timeout, this, &AvahiConnection::connectNow);
}

AvahiConnection::~AvahiConnection()
{
    close();
}

void AvahiConnection::open()
{
    if (m_open) {
        return;
    }
    m_open = true;
    m_reconnectDelay = firstReconnectDelay;
    connectNow();
}

void AvahiConnection::close()
{
    m_open = false;
    m_reconnectTimer->stop();
    freeClient();
}

void AvahiConnection::connectNow()
{
    if (!m_open || m_client != nullptr) {
        return;
    }
    int error = 0;
    // The state callback runs for the first time inside avahi_client_new, before the client is returned; it takes
    // the client from its argument. A failure inside avahi_client_new is handled here, once the library has freed
    // the client.
    m_connecting = true;
    AvahiClient* client = avahi_client_new(
        m_poll.api(), static_cast<AvahiClientFlags>(0),
        [](AvahiClient* c, AvahiClientState state, void* userdata) { stateChanged(c, state, userdata); }, this, &error);
    m_connecting = false;
    m_client = client;
    if (client == nullptr) {
        failed(error);
    }
}

void AvahiConnection::stateChanged(AvahiClient* client, int state, void* userdata)
{
    auto* connection = static_cast<AvahiConnection*>(userdata);
    if (state == AVAHI_CLIENT_S_RUNNING && !connection->m_running) {
        connection->m_client = client;
        connection->m_running = true;
        connection->m_reconnectDelay = firstReconnectDelay;
        emit connection->running();
    } else if (state == AVAHI_CLIENT_FAILURE && !connection->m_connecting) {
        const int error = avahi_client_errno(client);
        connection->m_running = false;
        // The library still uses the client after this callback returns: free it on the next turn of the loop.
        QTimer::singleShot(0, connection, [connection, client, error] {
            if (connection->m_client == client) {
                connection->freeClient();
                connection->failed(error);
            }
        });
    }
}

void AvahiConnection::failed(int error)
{
    if (!m_open) {
        return;
    }
    LD_LOG(Error, General,
           QStringLiteral("no connection to the DNS-SD daemon: %1 (%2); trying again in %3 ms")
               .arg(QString::fromUtf8(avahi_strerror(error)))
               .arg(error)
               .arg(m_reconnectDelay.count()));
    m_reconnectTimer->start(m_reconnectDelay);
    m_reconnectDelay = std::min(m_reconnectDelay * 2, longestReconnectDelay);
    emit lost(error);
}

void AvahiConnection::freeClient()
{
    AvahiClient* client = m_client;
    m_client = nullptr;
    m_running = false;
    if (client != nullptr) {
        avahi_client_free(client);
    }
}
