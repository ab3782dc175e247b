#pragma once

#include "telemetry/crash/Breadcrumb.h"
#include "telemetry/crash/CrashReportClient.h"
#include "telemetry/crash/SentryDsn.h"
#include "telemetry/crash/SentryEvent.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

class Clock;
struct SentryConfiguration;

// The crash-report client: keeps the scope that later reports carry (user, breadcrumbs, environment, contexts) and
// delivers events to the Sentry service as envelopes, one at a time, on its own worker thread.
//
// Stopped → started (start) → closed (close, the user's opt-out: nothing is captured or sent any more and what
// waited is discarded; a later start opens it again). Capturing only takes the event into a bounded queue and wakes
// the worker, so that it costs the caller microseconds and never touches the network; it never logs either, since a
// log observer calls it under the logger's lock. The worker honours the service's rate limits (429, Retry-After,
// X-Sentry-Rate-Limits): what waits is held until the limit has passed, on the injected clock. Any thread may call.
class SentryClient final : public CrashReportClient {
public:
    static constexpr std::size_t maximumQueuedEvents = 30;
    static constexpr qsizetype maximumBreadcrumbs = 100;
    // How long one delivery may take before the worker gives it up.
    static constexpr std::chrono::seconds deliveryTimeout{30};

    enum class Delivery { delivered, notDelivered, discarded };
    // Told on the worker thread what became of one event.
    using Completion = std::function<void(Delivery)>;

    // `release` names the application and version ("lumidock@1.4.0"); `client` the sender in the auth header.
    SentryClient(Clock& clock, QString release);
    ~SentryClient() override;
    Q_DISABLE_COPY_MOVE(SentryClient)

    // Starts capturing and the worker; false when the DSN is unusable (the reason is logged the first time). A
    // started client takes the new configuration.
    bool start(const SentryConfiguration& configuration);
    // The opt-out: stops capturing and sending, drops the queue (completions are told `discarded`) and gives up a
    // delivery in flight.
    void close();

    bool isEnabled() const override;
    void addBreadcrumb(const Breadcrumb& breadcrumb) override;
    void captureEvent(const SentryEvent& event) override;
    // As captureEvent; the completion learns the outcome. A closed client or a full queue tells it at once.
    void captureEvent(const SentryEvent& event, Completion completion);

    void setUser(const std::optional<QString>& id);
    // A context ("os", "device", "app") every later event carries.
    void setContext(const QString& name, const QVariantMap& values);

    // Waits until everything queued has been delivered or given up, or until the timeout passes on the clock. True
    // when nothing is left. Not for the worker thread.
    bool flush(std::chrono::milliseconds timeout);

private:
    struct Queued {
        SentryEvent event;
        Completion completion;
    };

    void run();
    void deliver(Queued& queued, const SentryDsn& dsn);
    SentryEvent withScope(const SentryEvent& event) const;
    void stopWorker();

    Clock& m_clock;
    const QString m_release;
    std::atomic<bool> m_enabled{false};
    bool m_refusalLogged = false;

    // Guards the scope.
    mutable std::mutex m_scopeMutex;
    std::optional<QString> m_userId;
    QString m_environment;
    float m_sampleRate = 1.0F;
    QMap<QString, QVariantMap> m_contexts;
    QList<Breadcrumb> m_breadcrumbs;

    // Guards the queue and the worker's state; the condition wakes the worker and flush().
    mutable std::mutex m_queueMutex;
    std::condition_variable m_wake;
    std::optional<SentryDsn> m_dsn;
    std::deque<Queued> m_queue;
    bool m_inFlight = false;
    bool m_stopping = false;
    // Bumped by close(): a delivery of an older generation gives up.
    quint64 m_generation = 0;
    std::chrono::steady_clock::time_point m_limitedUntil{};
    std::thread m_worker;
};
