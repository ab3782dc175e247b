#include "tests/support/dbus/EventLoopCall.h"

#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QEventLoop>
#include <QTimer>

QDBusMessage callWithEventLoop(const QDBusConnection& bus, const QDBusMessage& message, std::chrono::milliseconds limit)
{
    // QtDBus's own timeout comes a little later than ours, so that an unanswered call is always told apart by name.
    const auto busTimeout = limit + std::chrono::seconds(1);
    const QDBusPendingCall pending = bus.asyncCall(message, static_cast<int>(busTimeout.count()));
    QDBusPendingCallWatcher watcher(pending);
    QEventLoop loop;
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
    // The timer ends the wait even when the watcher is never told: it is the bound the blocking call lacked.
    QTimer limitTimer;
    limitTimer.setSingleShot(true);
    QObject::connect(&limitTimer, &QTimer::timeout, &loop, &QEventLoop::quit);
    if (!watcher.isFinished()) {
        limitTimer.start(limit);
        loop.exec();
    }
    if (!watcher.isFinished()) {
        return message.createErrorReply(
            QDBusError::Timeout, QStringLiteral("no answer to %1.%2 within %3 ms")
                                     .arg(message.interface(), message.member(), QString::number(limit.count())));
    }
    return watcher.reply();
}
