#pragma once

#include "devices/discovery/NetService.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <chrono>

// The DNS-SD operations the browser drives (search one service type, resolve a found service with a time limit,
// follow its TXT record) and the events they report. AvahiServiceDiscovery is the real one; tests substitute a fake
// to play event orders a real daemon does not produce on demand.
//
// Services are named by NetService equality (name, type, domain). Events about a service that was forgotten are
// not reported. Main thread only.
class ServiceDiscovery : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ServiceDiscovery)

public:
    explicit ServiceDiscovery(QObject* parent = nullptr);
    ~ServiceDiscovery() override;

    // Starts searching for services of the type ("_vlb._tcp.") in the domain (empty: the default domain).
    virtual void searchForServices(const QString& type, const QString& domain) = 0;
    // Stops the search and forgets every service; reports searchStopped.
    virtual void stopSearch() = 0;

    // Resolves the service's host name, address, port and TXT record; reports resolved, or resolveFailed when that
    // fails or takes longer than the timeout.
    virtual void resolve(const NetService& service, std::chrono::milliseconds timeout) = 0;
    // Ends a running resolution; reports serviceStopped.
    virtual void stopResolving(const NetService& service) = 0;
    // Reports every later change of the service's TXT record (an empty record when it goes away).
    virtual void startMonitoring(const NetService& service) = 0;
    // Ends resolution and monitoring of the service without reporting anything more about it.
    virtual void forget(const NetService& service) = 0;

signals:
    // The search saw the service appear (once per interface and protocol it appears on) or go away.
    void serviceFound(const NetService& service, bool moreComing);
    void serviceRemoved(const NetService& service, bool moreComing);
    void searchStopped();
    // The search could not run; error describes why.
    void searchFailed(const QString& error);
    void willResolve(const NetService& service);
    // The service with its host name, addresses, port and TXT record filled in.
    void resolved(const NetService& service);
    void resolveFailed(const NetService& service, const QString& error);
    void serviceStopped(const NetService& service);
    // The TXT record in its wire form; empty when the service has none any more.
    void txtRecordUpdated(const NetService& service, const QByteArray& txtRecordData);
};
