#include "platform/NotificationCenter.h"

#include "platform/MainThread.h"

#include <vector>

NotificationCenter::NotificationCenter(QObject* parent) : QObject(parent) {}

// The removal connections have this centre as their receiver, so they end with it.
NotificationCenter::~NotificationCenter() = default;

int NotificationCenter::addObserver(const QString& name, const QObject* object, QObject* context, Handler handler)
{
    MainThread::assertMainThread("NotificationCenter::addObserver");
    if (!handler) {
        qFatal("NotificationCenter::addObserver needs a handler for \"%s\"", qUtf8Printable(name));
    }
    const int token = m_nextToken++;
    Entry entry{name, object, std::make_shared<const Handler>(std::move(handler)), {}, {}};
    const auto remove = [this, token] { removeObserver(token); };
    if (context != nullptr) {
        entry.contextDestroyed = connect(context, &QObject::destroyed, this, remove);
    }
    // Without this, a new object allocated at a dead sender's address would reach the dead sender's observers.
    if (object != nullptr) {
        entry.objectDestroyed = connect(object, &QObject::destroyed, this, remove);
    }
    m_entries.emplace(token, std::move(entry));
    return token;
}

void NotificationCenter::removeObserver(int token)
{
    MainThread::assertMainThread("NotificationCenter::removeObserver");
    const auto found = m_entries.find(token);
    if (found == m_entries.end()) {
        return;
    }
    disconnect(found->second.contextDestroyed);
    disconnect(found->second.objectDestroyed);
    m_entries.erase(found);
}

void NotificationCenter::post(const QString& name, QObject* object, const QVariantMap& userInfo)
{
    MainThread::assertMainThread("NotificationCenter::post");
    const Notification notification{name, object, userInfo};
    std::vector<int> recipients;
    for (const auto& [token, entry] : m_entries) {
        if (entry.name == name && (entry.object == nullptr || entry.object == object)) {
            recipients.push_back(token);
        }
    }
    // Handlers may add or remove observers, so each recipient is looked up again right before its call, and the
    // handler is held by a shared pointer so that removing its entry cannot destroy it while it runs.
    for (const int token : recipients) {
        const auto found = m_entries.find(token);
        if (found == m_entries.end()) {
            continue;
        }
        const std::shared_ptr<const Handler> handler = found->second.handler;
        (*handler)(notification);
    }
}
