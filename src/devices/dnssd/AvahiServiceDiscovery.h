#pragma once

#include "devices/dnssd/AvahiConnection.h"
#include "devices/dnssd/ServiceDiscovery.h"

#include <QHash>

#include <memory>
#include <vector>

struct AvahiServiceBrowser;

// DNS-SD through the avahi-daemon: a service browser for the search, a service resolver per resolution (ended by
// our own timer when it takes too long) and a record browser on the service's TXT record for monitoring.
//
// Each of these objects lives in the daemon and costs a blocking round trip to make and another to free, besides the
// signals it sends. A network may announce a stream of services that each go within a second, so the TXT record
// browser is made only once a monitored service has stayed for monitorDelay: one that the search no longer sees by
// then is not followed (a service that comes back is resolved again and followed anew), and a change meanwhile is
// reported when the browser starts, which reports the record as it is then.
//
// A service is reported found once for every interface and protocol it appears on, and removed in the same way.
// When the daemon goes away, the search fails and stops (every service is forgotten); it starts again by itself
// once the connection is back, so every light is found anew. Main thread only.
class AvahiServiceDiscovery final : public ServiceDiscovery {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AvahiServiceDiscovery)

public:
    static constexpr std::chrono::milliseconds monitorDelay{2000};

    // The clock (resolution timeouts, the monitor's delay, reconnection pauses) outlives the discovery.
    explicit AvahiServiceDiscovery(Clock& clock, QObject* parent = nullptr);
    ~AvahiServiceDiscovery() override;

    void searchForServices(const QString& type, const QString& domain) override;
    void stopSearch() override;
    void resolve(const NetService& service, std::chrono::milliseconds timeout) override;
    void stopResolving(const NetService& service) override;
    void startMonitoring(const NetService& service) override;
    void forget(const NetService& service) override;

private:
    struct Entry;

    void startServiceBrowser();
    void connectionLost(int error);
    void serviceBrowserEvent(int interfaceIndex, int protocol, int event, const char* name, const char* type,
                             const char* domain);
    void resolveTimedOut(Entry* entry);
    // Makes the TXT record browser of a service whose monitoring has waited monitorDelay.
    void followTxtRecord(Entry* entry);
    Entry* entry(const NetService& service) const;
    Entry* addEntry(const NetService& service);
    // Frees the entry's resolver and TXT browser; drops the entry when the search no longer sees the service.
    void release(Entry* entry);
    // Drops every service and the service browser, whose Avahi objects went with their client.
    void forgetAll();
    // Closes the connection, and with it every Avahi object, then forgets them.
    void dropEverything();

    Clock& m_clock;
    AvahiConnection m_connection;
    QString m_type;
    QString m_domain;
    bool m_searching = false;
    bool m_failureReported = false;
    AvahiServiceBrowser* m_serviceBrowser = nullptr;
    std::vector<std::unique_ptr<Entry>> m_entries;
    // The entries by service: every report of the daemon looks its service up, hundreds at a time while a stream of
    // lights comes and goes.
    QHash<NetService, Entry*> m_index;
};
