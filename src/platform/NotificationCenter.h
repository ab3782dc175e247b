#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <map>
#include <memory>

// Named notifications with an optional sender object and user info, delivered synchronously on the main thread.
// Observers are removed with the returned token, or automatically when their context object is destroyed.
//
// Delivery follows registration order. A post delivers to the observers registered when it starts: observers added
// by a handler first hear the next post, and an observer removed by a handler (or whose context dies meanwhile) is
// not called any more, also within the post under way.
class NotificationCenter final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NotificationCenter)

public:
    struct Notification {
        QString name;
        QPointer<QObject> object;
        QVariantMap userInfo;
    };
    using Handler = std::function<void(const Notification&)>;

    explicit NotificationCenter(QObject* parent = nullptr);
    ~NotificationCenter() override;

    // Observes the name, from any sender (object null) or only from the given object; an observation of one object
    // ends when that object dies. The observation ends with removeObserver(token) or when the context dies (a null
    // context: only through removeObserver). Tokens are positive and never reused.
    int addObserver(const QString& name, const QObject* object, QObject* context, Handler handler);
    void removeObserver(int token);

    void post(const QString& name, QObject* object = nullptr, const QVariantMap& userInfo = {});

private:
    struct Entry {
        QString name;
        const QObject* object;
        std::shared_ptr<const Handler> handler;
        QMetaObject::Connection contextDestroyed;
        QMetaObject::Connection objectDestroyed;
    };
    std::map<int, Entry> m_entries;
    int m_nextToken = 1;
};
