#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// org.freedesktop.Notifications for tests, on a private bus: it records every notification it is asked to show,
// answers GetCapabilities with the capabilities the test gives, and sends ActionInvoked and NotificationClosed on the
// test's word, as a desktop does when the user clicks a notification or one of its buttons.
class FakeNotificationServer final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FakeNotificationServer)

public:
    struct Shown {
        uint id = 0;
        QString applicationName;
        QString icon;
        QString summary;
        QString body;
        // Identifier and title in turn, as the program sent them.
        QStringList actions;
        QVariantMap hints;
    };

    // Owns the notification service's name on the bus; registered() tells whether that worked.
    explicit FakeNotificationServer(const QDBusConnection& bus, QObject* parent = nullptr);
    ~FakeNotificationServer() override;

    bool registered() const { return m_registered; }

    void setCapabilities(const QStringList& capabilities) { m_capabilities = capabilities; }
    // Each notification shown from now on has the action invoked at once, before Notify is answered (as a user who
    // clicks at once may have it: the program can meet the signal before the answer that names the notification).
    void invokeOnShowing(const QString& actionKey) { m_invokedOnShowing = actionKey; }
    QStringList capabilities() const { return m_capabilities; }
    int capabilityQueries() const { return m_capabilityQueries; }

    const QList<Shown>& shown() const { return m_shown; }

    // The user clicked the action (UserNotificationCenter's default action identifier for the notification itself).
    void invokeAction(uint id, const QString& actionKey);
    // The notification went away; reason 2 is the user dismissing it.
    void close(uint id, uint reason = 2);

    // Called by the exported object.
    uint notify(Shown shown);
    void noteCapabilityQuery() { ++m_capabilityQueries; }

signals:
    void notified(uint id);

private:
    QDBusConnection m_bus;
    bool m_registered = false;
    QStringList m_capabilities{QStringLiteral("body"), QStringLiteral("actions")};
    int m_capabilityQueries = 0;
    QList<Shown> m_shown;
    QString m_invokedOnShowing;
    uint m_nextId = 1;
};
