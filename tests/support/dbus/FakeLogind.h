#pragma once

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <vector>

class QSocketNotifier;

// org.freedesktop.login1 for tests, on a private bus: a Manager that hands out inhibitor locks as real file
// descriptors (the write end of a pipe whose read end it watches, so it sees the moment the last copy is closed),
// emits PrepareForSleep and PrepareForShutdown on request, and one Session with the properties Active and State.
class FakeLogind final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FakeLogind)

public:
    struct Inhibitor {
        QString what;
        QString who;
        QString why;
        QString mode;
        // Milliseconds from the fake's creation to the moment the lock was taken and to the one it was closed.
        qint64 takenAtMs = 0;
        std::optional<qint64> closedAtMs;
    };

    static QString sessionPath();

    // Owns the logind name on the bus; registered() tells whether that worked.
    explicit FakeLogind(const QDBusConnection& bus, QObject* parent = nullptr);
    ~FakeLogind() override;

    bool registered() const { return m_registered; }
    qint64 elapsedMs() const { return m_clock.elapsed(); }

    void emitPrepareForSleep(bool start);
    void emitPrepareForShutdown(bool start);
    // Changes the session's properties and announces them as logind does: Active with its value, State without.
    void setSessionActive(bool active);
    void setSessionState(const QString& state);

    const std::vector<Inhibitor>& inhibitors() const { return m_inhibitors; }

    // Called by the Manager object; answers with the descriptor to send.
    int inhibit(const QString& what, const QString& who, const QString& why, const QString& mode);
    bool sessionActive() const { return m_active; }
    QString sessionState() const { return m_state; }

signals:
    void inhibitorTaken(int index);
    void inhibitorClosed(int index);

private:
    void emitManagerSignal(const QString& name, bool start);
    void announceSession(const QVariantMap& changed, const QStringList& invalidated);

    QDBusConnection m_bus;
    bool m_registered = false;
    QElapsedTimer m_clock;
    bool m_active = true;
    QString m_state = QStringLiteral("active");
    std::vector<Inhibitor> m_inhibitors;
    std::vector<std::unique_ptr<QSocketNotifier>> m_watches;
};
