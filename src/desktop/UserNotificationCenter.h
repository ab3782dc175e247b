#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <vector>

class QDBusPendingCallWatcher;

// The desktop's notifications (org.freedesktop.Notifications on the session bus) as the program posts and answers
// them: a notification carries a title, a body, the user info the program gets back with the user's response, and
// optionally a click action and the actions of a category registered beforehand.
//
// The program may notify when a notification server answers on the session bus: that is the authorisation there is.
// The server's capabilities are read once before the first notification, so that a body is escaped where the server
// reads markup (a light's name is never taken for markup) and actions are offered only where it shows them. Responses
// are taken only from the server that owns the name, only for this program's own notifications, and only for
// actions they offer. The server's signals and its answers to Notify reach the program by separate ways, so a signal
// about a notification may come before the answer that names it: while an answer is awaited, a signal about a
// notification not yet known is kept and applied once the answer names it.
//
// Main thread only.
class UserNotificationCenter final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UserNotificationCenter)

public:
    // The action identifier of a click on the notification itself.
    static QString defaultActionIdentifier();

    enum class AuthorizationStatus { notDetermined, denied, authorized };

    struct Action {
        QString identifier;
        QString title;
    };

    struct Category {
        QString identifier;
        QList<Action> actions;
    };

    struct Request {
        QString title;
        // Plain text.
        QString body;
        QVariantMap userInfo;
        // The title of the click action; none: a click only dismisses it.
        QString defaultActionTitle;
        // The actions of this registered category are offered; none: no further actions.
        QString categoryIdentifier;
    };

    // The application's name and its desktop entry's identifier (also the name of its icon) go with every
    // notification, so that the desktop shows whose it is.
    UserNotificationCenter(const QDBusConnection& sessionBus, QString applicationName, QString desktopEntry,
                           QObject* parent = nullptr);
    ~UserNotificationCenter() override;

    void setNotificationCategories(const QList<Category>& categories) { m_categories = categories; }

    // Asks whether a notification server answers; the answer comes later, on this thread, while the context lives.
    void getAuthorizationStatus(const QObject* context, std::function<void(AuthorizationStatus status)> answer);

    // Shows the notification once the server's capabilities are known. A notification the server refuses, or one
    // without a server, is logged and dropped.
    void add(const Request& request, const QObject* context = nullptr,
             std::function<void(bool delivered)> completion = {});

signals:
    // The user chose the action of one of this centre's notifications.
    void didReceiveResponse(const QString& actionIdentifier, const QVariantMap& userInfo);

private:
    using CapabilitiesHandler = std::function<void(const std::optional<QStringList>& capabilities)>;
    void withCapabilities(CapabilitiesHandler handler);
    void capabilitiesAnswered(QDBusPendingCallWatcher* watcher);
    void post(const Request& request, const QStringList& capabilities, std::function<void(bool delivered)> completion);
    QStringList actionsOf(const Request& request) const;
    void actionInvoked(uint id, const QString& actionKey);
    void notificationClosed(uint id);
    // Whether the signal about the notification is kept until an awaited answer may name it.
    bool keptForAnswer(uint id, const std::optional<QString>& actionKey);
    void notifyAnswered(std::optional<uint> id);

    struct Delivered {
        QVariantMap userInfo;
        QStringList actionIdentifiers;
    };

    QDBusConnection m_bus;
    const QString m_applicationName;
    const QString m_desktopEntry;
    QList<Category> m_categories;
    std::optional<QStringList> m_capabilities;
    bool m_capabilitiesAsked = false;
    std::vector<CapabilitiesHandler> m_waitingForCapabilities;
    // The notifications shown and not closed yet, by the server's identifier.
    QHash<uint, Delivered> m_delivered;
    // Notify calls not answered yet, and the signals about unknown notifications that came meanwhile, in their order:
    // an action, or none for the notification closed.
    int m_unansweredNotifyCalls = 0;
    struct EarlySignal {
        uint id = 0;
        std::optional<QString> actionKey;
    };
    QList<EarlySignal> m_earlySignals;
};
