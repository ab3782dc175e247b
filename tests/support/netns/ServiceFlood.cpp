#include "tests/support/netns/ServiceFlood.h"

#include <avahi-client/client.h>
#include <avahi-client/publish.h>
#include <avahi-common/error.h>
#include <avahi-common/strlst.h>

#include <algorithm>

namespace {

// The daemon's default limit of entries in one group is 32; the first group also carries the address record.
constexpr int servicesPerGroup = 30;

} // namespace

ServiceFlood::ServiceFlood(Spec spec, QObject* parent) : QObject(parent), m_spec(std::move(spec))
{
    connect(&m_connection, &AvahiConnection::running, this, &ServiceFlood::announce);
    connect(&m_connection, &AvahiConnection::lost, this, [this] {
        m_groups.clear();
        m_established = 0;
    });
}

ServiceFlood::~ServiceFlood()
{
    // Freeing the client frees the groups, which withdraws their records.
    m_connection.close();
}

void ServiceFlood::publish()
{
    m_connection.open();
}

void ServiceFlood::announce()
{
    AvahiClient* client = m_connection.client();
    if (client == nullptr || !m_groups.isEmpty()) {
        return;
    }
    const QByteArray host = m_spec.hostName.toUtf8();
    for (int first = 0; first < m_spec.count; first += servicesPerGroup) {
        AvahiEntryGroup* group = avahi_entry_group_new(
            client,
            [](AvahiEntryGroup*, AvahiEntryGroupState state, void* userdata) {
                auto* flood = static_cast<ServiceFlood*>(userdata);
                if (state == AVAHI_ENTRY_GROUP_ESTABLISHED) {
                    ++flood->m_established;
                } else if (state == AVAHI_ENTRY_GROUP_COLLISION || state == AVAHI_ENTRY_GROUP_FAILURE) {
                    emit flood->failed(QStringLiteral("a group of %1 failed in state %2")
                                           .arg(flood->m_spec.prefix)
                                           .arg(static_cast<int>(state)));
                }
            },
            this);
        if (group == nullptr) {
            report(avahi_client_errno(client));
            return;
        }
        m_groups.append(group);
        if (first == 0) {
            AvahiAddress address{};
            avahi_address_parse(m_spec.address.toString().toUtf8().constData(), AVAHI_PROTO_UNSPEC, &address);
            if (const int error = avahi_entry_group_add_address(group, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC,
                                                                AVAHI_PUBLISH_NO_REVERSE, host.constData(), &address);
                error < 0) {
                report(error);
                return;
            }
        }
        for (int number = first; number < std::min(first + servicesPerGroup, m_spec.count); ++number) {
            AvahiStringList* strings = nullptr;
            for (const QByteArray& string : m_spec.txt(number)) {
                strings = avahi_string_list_add_arbitrary(strings, reinterpret_cast<const uint8_t*>(string.constData()),
                                                          static_cast<size_t>(string.size()));
            }
            const QByteArray name = QStringLiteral("%1 %2").arg(m_spec.prefix).arg(number).toUtf8();
            const int error = avahi_entry_group_add_service_strlst(
                group, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, AVAHI_PUBLISH_NO_COOKIE, name.constData(),
                m_spec.serviceType.toUtf8().constData(), nullptr, host.constData(), m_spec.port, strings);
            avahi_string_list_free(strings);
            if (error < 0) {
                report(error);
                return;
            }
        }
        if (const int error = avahi_entry_group_commit(group); error < 0) {
            report(error);
            return;
        }
    }
}

void ServiceFlood::report(int error)
{
    emit failed(
        QStringLiteral("announcing %1 failed: %2").arg(m_spec.prefix, QString::fromUtf8(avahi_strerror(error))));
}
