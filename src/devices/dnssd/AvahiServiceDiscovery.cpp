#include "devices/dnssd/AvahiServiceDiscovery.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/domain.h>
#include <avahi-common/error.h>
#include <avahi-common/strlst.h>

#include <QHostAddress>
#include <QNetworkInterface>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <optional>

struct AvahiServiceDiscovery::Entry {
    struct Location {
        AvahiIfIndex interfaceIndex;
        AvahiProtocol protocol;
        bool operator==(const Location&) const = default;
    };

    AvahiServiceDiscovery* owner = nullptr;
    NetService service;
    // Where the search sees the service now, in the order it appeared there.
    QList<Location> locations;
    AvahiServiceResolver* resolver = nullptr;
    std::unique_ptr<Timer> resolveTimer;
    // Where the last resolution found the service; its TXT record is followed there.
    std::optional<Location> resolvedLocation;
    AvahiRecordBrowser* txtBrowser = nullptr;
    // Runs while monitoring waits to start (see monitorDelay).
    std::unique_ptr<Timer> monitorTimer;
    // The TXT records the monitor sees now, oldest first, and the one last reported (by the resolution or the
    // monitor).
    QList<QByteArray> txtRecords;
    QByteArray reportedTxtRecord;
    // The record the last resolution reported, and whether the monitor has seen all that the daemon's cache held as
    // it started (its "all for now").
    QByteArray resolvedTxtRecord;
    bool txtRecordsSettled = false;

    Entry(const NetService& s, Clock& clock)
        : service(s), resolveTimer(clock.createTimer(Timer::Mode::singleShot)),
          monitorTimer(clock.createTimer(Timer::Mode::singleShot))
    {
    }

    // Nothing of it lives in the daemon: a monitor that waits to start is dropped with the entry.
    bool isIdle() const { return resolver == nullptr && txtBrowser == nullptr; }
};

namespace {

QString errorText(int error)
{
    return QStringLiteral("{code = %1; message = \"%2\"}").arg(error).arg(QString::fromUtf8(avahi_strerror(error)));
}

int clientError(AvahiClient* client)
{
    return client != nullptr ? avahi_client_errno(client) : AVAHI_ERR_NO_DAEMON;
}

// Avahi takes service types without the trailing dot of their fully qualified form.
QByteArray avahiServiceType(const QString& type)
{
    return (type.endsWith(QLatin1Char('.')) ? type.chopped(1) : type).toUtf8();
}

// A record of nothing but empty strings carries no key (RFC 6763, 6.1: a TXT record must hold at least one string,
// so "no data" is sent as a single empty one); it counts as no record at all.
QByteArray withoutEmptyRecord(const QByteArray& wire)
{
    return std::all_of(wire.cbegin(), wire.cend(), [](char c) { return c == 0; }) ? QByteArray() : wire;
}

// The client library hands a resolved record over with its strings in their order on the wire, which matters (the
// first string of a key counts). avahi_string_list_serialize would write them the other way round: it expects
// lists built by adding to the front.
QByteArray wireForm(AvahiStringList* strings)
{
    QByteArray wire;
    for (AvahiStringList* s = strings; s != nullptr; s = avahi_string_list_get_next(s)) {
        // Each string is cut to the 255 bytes its length byte can count, as on the wire.
        const auto size = std::min<size_t>(avahi_string_list_get_size(s), 255);
        wire.append(static_cast<char>(size));
        wire.append(reinterpret_cast<const char*>(avahi_string_list_get_text(s)), static_cast<qsizetype>(size));
    }
    return withoutEmptyRecord(wire);
}

QHostAddress hostAddress(const AvahiAddress& address, AvahiIfIndex interfaceIndex)
{
    if (address.proto == AVAHI_PROTO_INET) {
        return QHostAddress(qFromBigEndian(address.data.ipv4.address));
    }
    QHostAddress ipv6(address.data.ipv6.address);
    // A link-local address is only usable together with the interface it was found on.
    if (ipv6.isLinkLocal()) {
        ipv6.setScopeId(QNetworkInterface::interfaceNameFromIndex(interfaceIndex));
    }
    return ipv6;
}

} // namespace

AvahiServiceDiscovery::AvahiServiceDiscovery(Clock& clock, QObject* parent)
    : ServiceDiscovery(parent), m_clock(clock), m_connection(clock)
{
    connect(&m_connection, &AvahiConnection::running, this, &AvahiServiceDiscovery::startServiceBrowser);
    connect(&m_connection, &AvahiConnection::lost, this, &AvahiServiceDiscovery::connectionLost);
}

AvahiServiceDiscovery::~AvahiServiceDiscovery()
{
    dropEverything();
}

void AvahiServiceDiscovery::searchForServices(const QString& type, const QString& domain)
{
    m_type = type;
    m_domain = domain;
    m_searching = true;
    m_failureReported = false;
    // The search starts once the connection runs (at once when the daemon is there).
    m_connection.open();
}

void AvahiServiceDiscovery::stopSearch()
{
    m_searching = false;
    dropEverything();
    emit searchStopped();
}

void AvahiServiceDiscovery::startServiceBrowser()
{
    AvahiClient* client = m_connection.client();
    if (!m_searching || m_serviceBrowser != nullptr || client == nullptr) {
        return;
    }
    m_failureReported = false;
    const QByteArray domain = m_domain.toUtf8();
    m_serviceBrowser = avahi_service_browser_new(
        client, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, avahiServiceType(m_type).constData(),
        m_domain.isEmpty() ? nullptr : domain.constData(), static_cast<AvahiLookupFlags>(0),
        [](AvahiServiceBrowser* browser, AvahiIfIndex interfaceIndex, AvahiProtocol protocol, AvahiBrowserEvent event,
           const char* name, const char* type, const char* domain, AvahiLookupResultFlags, void* userdata) {
            auto* discovery = static_cast<AvahiServiceDiscovery*>(userdata);
            if (event == AVAHI_BROWSER_FAILURE) {
                emit discovery->searchFailed(errorText(clientError(avahi_service_browser_get_client(browser))));
                return;
            }
            discovery->serviceBrowserEvent(interfaceIndex, protocol, event, name, type, domain);
        },
        this);
    if (m_serviceBrowser == nullptr) {
        emit searchFailed(errorText(clientError(client)));
    }
}

void AvahiServiceDiscovery::serviceBrowserEvent(int interfaceIndex, int protocol, int event, const char* name,
                                                const char* type, const char* domain)
{
    if (event != AVAHI_BROWSER_NEW && event != AVAHI_BROWSER_REMOVE) {
        return;
    }
    const NetService service(QString::fromUtf8(name), QString::fromUtf8(type), QString::fromUtf8(domain));
    const Entry::Location location{interfaceIndex, protocol};
    Entry* found = entry(service);
    if (event == AVAHI_BROWSER_NEW) {
        if (found == nullptr) {
            found = addEntry(service);
        }
        found->locations.append(location);
        emit serviceFound(service, false);
        return;
    }
    if (found == nullptr || !found->locations.removeOne(location)) {
        return;
    }
    if (found->locations.isEmpty()) {
        // Gone before it was followed, it is not: should it come back, the browser resolves it again.
        found->monitorTimer->stop();
        if (found->isIdle()) {
            release(found);
        }
    }
    emit serviceRemoved(service, false);
}

void AvahiServiceDiscovery::resolve(const NetService& service, std::chrono::milliseconds timeout)
{
    emit willResolve(service);
    AvahiClient* client = m_connection.client();
    if (client == nullptr) {
        emit resolveFailed(service, errorText(AVAHI_ERR_NO_DAEMON));
        return;
    }
    // A service the search no longer reports (the browser asks again for one the daemon withdrew) is looked for on
    // every interface and protocol.
    Entry* found = entry(service);
    if (found == nullptr) {
        found = addEntry(service);
    }
    if (found->resolver != nullptr) {
        avahi_service_resolver_free(found->resolver);
    }
    // Where a light is seen over IPv4 as well as IPv6, its IPv4 address is the one to reach it by.
    const auto ipv4 = std::find_if(found->locations.cbegin(), found->locations.cend(),
                                   [](const Entry::Location& l) { return l.protocol == AVAHI_PROTO_INET; });
    const Entry::Location location = ipv4 != found->locations.cend() ? *ipv4
                                     : found->locations.isEmpty() ? Entry::Location{AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC}
                                                                  : found->locations.constFirst();
    found->resolver = avahi_service_resolver_new(
        client, location.interfaceIndex, location.protocol, service.name().toUtf8().constData(),
        avahiServiceType(service.type()).constData(), service.domain().toUtf8().constData(), AVAHI_PROTO_UNSPEC,
        static_cast<AvahiLookupFlags>(0),
        [](AvahiServiceResolver* resolver, AvahiIfIndex interfaceIndex, AvahiProtocol protocol,
           AvahiResolverEvent event, const char*, const char*, const char*, const char* hostName,
           const AvahiAddress* address, uint16_t port, AvahiStringList* txt, AvahiLookupResultFlags, void* userdata) {
            auto* resolving = static_cast<Entry*>(userdata);
            AvahiServiceDiscovery* discovery = resolving->owner;
            if (event != AVAHI_RESOLVER_FOUND || address == nullptr) {
                const int error = clientError(avahi_service_resolver_get_client(resolver));
                const NetService failed = resolving->service;
                resolving->resolveTimer->stop();
                avahi_service_resolver_free(resolver);
                resolving->resolver = nullptr;
                emit discovery->resolveFailed(failed, errorText(error));
                return;
            }
            NetService& resolved = resolving->service;
            resolved.setHostName(QString::fromUtf8(hostName));
            resolved.setPort(port);
            resolved.setAddresses({hostAddress(*address, interfaceIndex)});
            resolved.setTxtRecordData(wireForm(txt));
            resolving->resolvedLocation = Entry::Location{interfaceIndex, protocol};
            resolving->reportedTxtRecord = resolved.txtRecordData();
            resolving->resolvedTxtRecord = resolving->reportedTxtRecord;
            // Whoever hears this may stop the resolution or forget the service: nothing of the entry is used after.
            const NetService copy = resolved;
            emit discovery->resolved(copy);
        },
        found);
    if (found->resolver == nullptr) {
        emit resolveFailed(service, errorText(clientError(client)));
        return;
    }
    found->resolveTimer->start(timeout);
}

AvahiServiceDiscovery::Entry* AvahiServiceDiscovery::addEntry(const NetService& service)
{
    Entry* added = m_entries.emplace_back(std::make_unique<Entry>(service, m_clock)).get();
    added->owner = this;
    m_index.insert(service, added);
    connect(added->resolveTimer.get(), &Timer::timeout, this, [this, added] { resolveTimedOut(added); });
    connect(added->monitorTimer.get(), &Timer::timeout, this, [this, added] { followTxtRecord(added); });
    return added;
}

void AvahiServiceDiscovery::resolveTimedOut(Entry* entry)
{
    avahi_service_resolver_free(entry->resolver);
    entry->resolver = nullptr;
    const NetService failed = entry->service;
    emit resolveFailed(failed, errorText(AVAHI_ERR_TIMEOUT));
}

void AvahiServiceDiscovery::stopResolving(const NetService& service)
{
    Entry* found = entry(service);
    if (found == nullptr || found->resolver == nullptr) {
        return;
    }
    found->resolveTimer->stop();
    avahi_service_resolver_free(found->resolver);
    found->resolver = nullptr;
    const NetService stopped = found->service;
    emit serviceStopped(stopped);
}

void AvahiServiceDiscovery::startMonitoring(const NetService& service)
{
    Entry* found = entry(service);
    if (found == nullptr || found->txtBrowser != nullptr || found->monitorTimer->isActive()) {
        return;
    }
    found->monitorTimer->start(monitorDelay);
}

void AvahiServiceDiscovery::followTxtRecord(Entry* found)
{
    AvahiClient* client = m_connection.client();
    if (found->txtBrowser != nullptr || client == nullptr) {
        return;
    }
    const NetService& service = found->service;
    std::array<char, AVAHI_DOMAIN_NAME_MAX> fullName{};
    if (avahi_service_name_join(fullName.data(), fullName.size(), service.name().toUtf8().constData(),
                                avahiServiceType(service.type()).constData(),
                                service.domain().toUtf8().constData()) < 0) {
        return;
    }
    const Entry::Location location = found->resolvedLocation.value_or(
        found->locations.isEmpty() ? Entry::Location{AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC} : found->locations.first());
    found->txtRecords.clear();
    found->txtRecordsSettled = false;
    found->txtBrowser = avahi_record_browser_new(
        client, location.interfaceIndex, location.protocol, fullName.data(), AVAHI_DNS_CLASS_IN, AVAHI_DNS_TYPE_TXT,
        static_cast<AvahiLookupFlags>(0),
        [](AvahiRecordBrowser*, AvahiIfIndex, AvahiProtocol, AvahiBrowserEvent event, const char*, uint16_t, uint16_t,
           const void* rdata, size_t size, AvahiLookupResultFlags, void* userdata) {
            auto* monitored = static_cast<Entry*>(userdata);
            if (event == AVAHI_BROWSER_NEW || event == AVAHI_BROWSER_REMOVE) {
                const QByteArray record =
                    withoutEmptyRecord(QByteArray(static_cast<const char*>(rdata), static_cast<qsizetype>(size)));
                monitored->txtRecords.removeAll(record);
                // What the cache holds as the monitor starts comes in no particular order: a record replaced before
                // then, which the resolution reported, may come after its successor. It counts as the oldest.
                if (event == AVAHI_BROWSER_NEW && !monitored->txtRecordsSettled &&
                    record == monitored->resolvedTxtRecord) {
                    monitored->txtRecords.prepend(record);
                } else if (event == AVAHI_BROWSER_NEW) {
                    monitored->txtRecords.append(record);
                }
            } else if (event == AVAHI_BROWSER_ALL_FOR_NOW) {
                monitored->txtRecordsSettled = true;
            } else {
                return;
            }
            // Once the browser has reported all it found, none at all means the record went before it started.
            // A service has one TXT record, but a replaced one leaves the cache a moment after its successor came
            // (or, when both came within a second, only when it expires): the newest one still there is the
            // service's record.
            const QByteArray current = monitored->txtRecords.isEmpty() ? QByteArray() : monitored->txtRecords.last();
            if (current == monitored->reportedTxtRecord) {
                return;
            }
            monitored->reportedTxtRecord = current;
            monitored->service.setTxtRecordData(current);
            const NetService copy = monitored->service;
            emit monitored->owner->txtRecordUpdated(copy, current);
        },
        found);
}

void AvahiServiceDiscovery::forget(const NetService& service)
{
    if (Entry* found = entry(service)) {
        release(found);
    }
}

void AvahiServiceDiscovery::release(Entry* entry)
{
    entry->resolveTimer->stop();
    entry->monitorTimer->stop();
    if (entry->resolver != nullptr) {
        avahi_service_resolver_free(entry->resolver);
        entry->resolver = nullptr;
    }
    if (entry->txtBrowser != nullptr) {
        avahi_record_browser_free(entry->txtBrowser);
        entry->txtBrowser = nullptr;
    }
    entry->txtRecords.clear();
    entry->reportedTxtRecord.clear();
    if (entry->locations.isEmpty()) {
        m_index.remove(entry->service);
        std::erase_if(m_entries, [entry](const std::unique_ptr<Entry>& e) { return e.get() == entry; });
    }
}

void AvahiServiceDiscovery::connectionLost(int error)
{
    if (!m_searching) {
        return;
    }
    const bool wasSearching = m_serviceBrowser != nullptr;
    // The client went with everything made with it: only forget the pointers.
    forgetAll();
    if (!m_failureReported) {
        m_failureReported = true;
        emit searchFailed(errorText(error));
    }
    if (wasSearching) {
        emit searchStopped();
    }
}

void AvahiServiceDiscovery::forgetAll()
{
    for (const std::unique_ptr<Entry>& e : m_entries) {
        e->resolveTimer->stop();
        e->monitorTimer->stop();
    }
    m_index.clear();
    m_entries.clear();
    m_serviceBrowser = nullptr;
}

void AvahiServiceDiscovery::dropEverything()
{
    // Closing the connection first frees everything made on it without a word to the daemon, which drops a gone
    // client's objects itself. Freeing them one by one is a blocking round trip to the daemon each: seconds, among
    // hundreds of services, on the way out of the program.
    m_connection.close();
    forgetAll();
}

AvahiServiceDiscovery::Entry* AvahiServiceDiscovery::entry(const NetService& service) const
{
    return m_index.value(service, nullptr);
}
