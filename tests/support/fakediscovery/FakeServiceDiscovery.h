#pragma once

#include "devices/dnssd/ServiceDiscovery.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <optional>

class Clock;

// A DNS-SD layer the test drives: it records what the browser asks of it, and the test emits its reports (the
// signals) in whatever order a case needs. Told how (answerResolutions), it also answers each resolution by itself
// after a while on the test's clock, as a daemon does, unless the resolution was stopped or forgotten meanwhile.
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

    // What a resolution of the service gives; none: it fails.
    using Resolution = std::function<std::optional<NetService>(const NetService& service)>;
    // From now on, every resolution reports its answer `after` it began on the clock (which outlives the fake).
    void answerResolutions(Clock& clock, std::chrono::milliseconds after, Resolution resolution);
    // The resolutions that reported their answer.
    int answeredResolutions = 0;

private:
    struct Answering {
        Clock& clock;
        std::chrono::milliseconds after;
        Resolution resolution;
    };
    std::optional<Answering> m_answering;
    // Each resolution's number, by service name: an answer reports only while its resolution is still the one
    // running for the service.
    QHash<QString, quint64> m_running;
    quint64 m_resolutions = 0;
};
