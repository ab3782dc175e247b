#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class LightDevice;
class NotificationCenter;

// Observes every notification of the device layer on the given centre while it exists and records each post.
class NotificationRecorder final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NotificationRecorder)

public:
    struct Post {
        QString name;
        QObject* object;
        // The keys of the user info, and the light under "device" (null when absent or not a light).
        QStringList userInfoKeys;
        LightDevice* userInfoDevice;
    };

    explicit NotificationRecorder(NotificationCenter& center, QObject* parent = nullptr);

    const QList<Post>& posts() const { return m_posts; }
    QList<Post> postsNamed(const QString& name) const;
    QStringList names() const;
    void clear() { m_posts.clear(); }

private:
    QList<Post> m_posts;
};
