/*
 * Publishes a host and its lights through one Avahi client connection. Opening the connection
 * leads, once it reports running, to the host's address record; each light is then a service
 * record that points at that host name. Groups are kept by service name, so that a single light
 * can be withdrawn while the others stay announced.
 */
#include "bench/support/StreamHost.h"

#include <avahi-client/client.h>
#include <avahi-client/publish.h>
#include <avahi-common/address.h>

namespace {

// Group states are dropped, so a name collision reported after the commit goes unnoticed here:
// success from announce() means the commit was accepted, not that the service is established.
void ignoreState(AvahiEntryGroup*, AvahiEntryGroupState, void*) {}

} // namespace

StreamHost::StreamHost(QByteArray hostName, QHostAddress address, QObject* parent)
    : QObject(parent), m_hostName(std::move(hostName)), m_address(std::move(address))
{
    // Connected before open() can be called, so the first running signal is not missed.
    connect(&m_connection, &AvahiConnection::running, this, &StreamHost::announceHost);
}

StreamHost::~StreamHost()
{
    // Freeing the client frees the groups, which withdraws their records.
    m_connection.close();
}

void StreamHost::open()
{
    m_connection.open();
}

bool StreamHost::announce(const QString& name, quint16 port, int deviceType, const QByteArray& serial)
{
    AvahiClient* client = m_connection.client();
    if (client == nullptr) {
        return false;
    }
    AvahiEntryGroup* group = avahi_entry_group_new(client, &ignoreState, nullptr);
    if (group == nullptr) {
        return false;
    }
    const QByteArray type = "dt=" + QByteArray::number(deviceType);
    const QByteArray id = "id=" + serial;
    // The service names this host instead of the daemon's own, so resolving it relies on the
    // address record from announceHost(). The last null ends the variadic list of TXT strings.
    if (avahi_entry_group_add_service(group, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, AVAHI_PUBLISH_NO_COOKIE,
                                      name.toUtf8().constData(), "_vlb._tcp", nullptr, m_hostName.constData(), port,
                                      type.constData(), id.constData(), nullptr) < 0 ||
        avahi_entry_group_commit(group) < 0) {
        // A failed group is freed at once, so the map holds committed groups only.
        avahi_entry_group_free(group);
        return false;
    }
    m_groups.insert(name, group);
    return true;
}

void StreamHost::withdraw(const QString& name)
{
    // An unknown or already withdrawn name yields null, which makes the call a no-op.
    if (AvahiEntryGroup* group = m_groups.take(name)) {
        avahi_entry_group_free(group);
    }
}

void StreamHost::announceHost()
{
    AvahiAddress address{};
    avahi_address_parse(m_address.toString().toUtf8().constData(), AVAHI_PROTO_UNSPEC, &address);
    m_hostGroup = avahi_entry_group_new(m_connection.client(), &ignoreState, nullptr);
    if (m_hostGroup != nullptr) {
        // Without a reverse record the address can be shared with another host name, whose own
        // reverse entry would otherwise conflict.
        avahi_entry_group_add_address(m_hostGroup, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, AVAHI_PUBLISH_NO_REVERSE,
                                      m_hostName.constData(), &address);
        avahi_entry_group_commit(m_hostGroup);
    }
}
