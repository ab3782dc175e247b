#include "tests/support/netns/SimulatedAnnouncement.h"

#include "tests/support/timing/EventLoopWait.h"

#include <avahi-client/client.h>
#include <avahi-client/publish.h>
#include <avahi-common/error.h>
#include <avahi-common/strlst.h>

#include <memory>

namespace {

struct StringListDeleter {
    void operator()(AvahiStringList* strings) const { avahi_string_list_free(strings); }
};
using StringList = std::unique_ptr<AvahiStringList, StringListDeleter>;

// Each string added goes to the front of the list, and a list is put on the wire last string first, that is, in
// the order the strings were added.
StringList stringList(const QList<QByteArray>& txt)
{
    AvahiStringList* strings = nullptr;
    for (const QByteArray& string : txt) {
        strings = avahi_string_list_add_arbitrary(strings, reinterpret_cast<const uint8_t*>(string.constData()),
                                                  static_cast<size_t>(string.size()));
    }
    return StringList(strings);
}

AvahiAddress avahiAddress(const QHostAddress& address)
{
    AvahiAddress result{};
    const QByteArray text = address.toString().toUtf8();
    avahi_address_parse(text.constData(), AVAHI_PROTO_UNSPEC, &result);
    return result;
}

} // namespace

SimulatedAnnouncement::SimulatedAnnouncement(Record record, QObject* parent)
    : QObject(parent), m_record(std::move(record))
{
    connect(&m_connection, &AvahiConnection::running, this, &SimulatedAnnouncement::announce);
    connect(&m_connection, &AvahiConnection::lost, this, [this] {
        // The group went with the client; it is announced again once the daemon is back.
        m_group = nullptr;
        m_established = false;
    });
}

SimulatedAnnouncement::~SimulatedAnnouncement()
{
    withdraw();
}

void SimulatedAnnouncement::publish()
{
    // The records are announced once the connection runs.
    m_connection.open();
}

void SimulatedAnnouncement::withdraw()
{
    m_established = false;
    m_group = nullptr;
    // Freeing the client frees the group, which withdraws its records.
    m_connection.close();
}

void SimulatedAnnouncement::announce()
{
    AvahiClient* client = m_connection.client();
    if (client == nullptr || m_group != nullptr) {
        return;
    }
    m_group = avahi_entry_group_new(
        client,
        [](AvahiEntryGroup*, AvahiEntryGroupState state, void* userdata) {
            auto* announcement = static_cast<SimulatedAnnouncement*>(userdata);
            if (state == AVAHI_ENTRY_GROUP_ESTABLISHED) {
                announcement->m_established = true;
                announcement->m_lastChange = announcement->m_clock.now();
                emit announcement->established();
            } else if (state == AVAHI_ENTRY_GROUP_COLLISION || state == AVAHI_ENTRY_GROUP_FAILURE) {
                emit announcement->failed(QStringLiteral("announcement of %1 failed in state %2")
                                              .arg(announcement->m_record.serviceName)
                                              .arg(static_cast<int>(state)));
            }
        },
        this);
    if (m_group == nullptr) {
        report(avahi_client_errno(client));
        return;
    }
    const QByteArray host = m_record.hostName.toUtf8();
    if (m_record.address.has_value()) {
        const AvahiAddress address = avahiAddress(*m_record.address);
        const int error = avahi_entry_group_add_address(m_group, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC,
                                                        AVAHI_PUBLISH_NO_REVERSE, host.constData(), &address);
        if (error < 0) {
            report(error);
            return;
        }
    }
    const StringList txt = stringList(m_record.txt);
    const int error = avahi_entry_group_add_service_strlst(
        m_group, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, AVAHI_PUBLISH_NO_COOKIE,
        m_record.serviceName.toUtf8().constData(), m_record.serviceType.toUtf8().constData(), nullptr, host.constData(),
        m_record.port, txt.get());
    if (error < 0) {
        report(error);
        return;
    }
    const int committed = avahi_entry_group_commit(m_group);
    if (committed < 0) {
        report(committed);
    }
}

void SimulatedAnnouncement::setTxt(const QList<QByteArray>& txt)
{
    m_record.txt = txt;
    if (m_group == nullptr) {
        return;
    }
    const Clock::TimePoint changeAllowed = m_lastChange + recordChangePause;
    waitUntil([this, changeAllowed] { return m_clock.now() >= changeAllowed; }, recordChangePause);
    m_lastChange = m_clock.now();
    const StringList strings = stringList(txt);
    const int error = avahi_entry_group_update_service_txt_strlst(
        m_group, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, AVAHI_PUBLISH_NO_COOKIE,
        m_record.serviceName.toUtf8().constData(), m_record.serviceType.toUtf8().constData(), nullptr, strings.get());
    if (error < 0) {
        report(error);
    }
}

void SimulatedAnnouncement::report(int error)
{
    emit failed(QStringLiteral("announcement of %1 failed: %2")
                    .arg(m_record.serviceName, QString::fromUtf8(avahi_strerror(error))));
}
