#pragma once

#include "telemetry/core/ErrorTracking.h"

#include <QList>
#include <QMutex>

#include <memory>

// Stands in for the error tracker until the real one exists: it keeps the most recent errors (at most
// maxPendingErrors, the oldest go first) and hands them, oldest first, to the real tracker when one is attached; from
// then on every call goes straight through. User and breadcrumb calls before that are dropped, not queued.
// Callable from any thread.
class QueueingErrorTracker final : public ErrorTracking {
public:
    static constexpr qsizetype maxPendingErrors = 100;

    QueueingErrorTracker() = default;
    Q_DISABLE_COPY_MOVE(QueueingErrorTracker)

    // True once a real tracker is attached.
    bool isRunning() const override;
    using ErrorTracking::track;
    void track(const TrackedError& error, const std::optional<ErrorContext>& context) override;
    void setUser(const QString& id) override;
    void clearUser() override;
    void addBreadcrumb(const QString& message, const QString& category, ErrorLevel level) override;

    // Makes `real` the tracker every call goes to, then replays what waited. An error reported during the replay
    // goes straight to `real` and may arrive before older queued ones.
    void attach(std::shared_ptr<ErrorTracking> real);
    // Drops what waits and forgets the real tracker.
    void reset();

private:
    struct Pending {
        TrackedError error;
        std::optional<ErrorContext> context;
    };

    std::shared_ptr<ErrorTracking> attached() const;

    mutable QMutex m_mutex;
    QList<Pending> m_pending;
    std::shared_ptr<ErrorTracking> m_real;
};
