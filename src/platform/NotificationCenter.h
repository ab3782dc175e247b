#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <vector>

// Named notifications with an optional sender object and user info, delivered synchronously on the main thread.
// Observers are removed with the returned token, or automatically when their context object is destroyed.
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

    static NotificationCenter& defaultCenter();

    // Observes the name, from any sender (object null) or only from the given object. The observation ends with
    // removeObserver(token) or when the context dies.
    int addObserver(const QString& name, const QObject* object, QObject* context, Handler handler);
    void removeObserver(int token);

    void post(const QString& name, QObject* object = nullptr, const QVariantMap& userInfo = {});

private:
    struct Entry {
        int token;
        QString name;
        QPointer<const QObject> object;
        bool filtersObject;
        QPointer<QObject> context;
        Handler handler;
    };
    std::vector<Entry> m_entries;
    int m_nextToken = 0;
};
