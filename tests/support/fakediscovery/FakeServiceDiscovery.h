#pragma once

#include "devices/dnssd/ServiceDiscovery.h"

#include <QStringList>

// A DNS-SD layer the test drives: it records what the browser asks of it, and the test emits its reports (the
// signals) in whatever order a case needs.
class FakeServiceDiscovery final : public ServiceDiscovery {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FakeServiceDiscovery)

public:
    FakeServiceDiscovery() = default;
    ~FakeServiceDiscovery() override = default;

    void searchForServices(const QString& type, const QString& domain) override;
    void stopSearch() override;
    void resolve(const NetService& service, std::chrono::milliseconds timeout) override;
    void stopResolving(const NetService& service) override;
    void startMonitoring(const NetService& service) override;
    void forget(const NetService& service) override;

    // Every request, in order: "search _vlb._tcp.", "stopSearch", "resolve <name> 15000", "stopResolving <name>",
    // "startMonitoring <name>", "forget <name>".
    QStringList calls;
    qsizetype count(const QString& call) const { return calls.count(call); }
};
