#include "app/AccessibilityKeyAnswers.h"

#include "foundation/logging/Logger.h"
#include "platform/Clock.h"
#include "platform/Timer.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QEvent>
#include <QMetaObject>
#include <QPointer>

#include <utility>

#include <xcb/xcb.h>

bool AccessibilityKeyAnswers::askRegistry(QObject& context, std::function<void()> answered)
{
    // The connection Qt's bridge makes to the accessibility bus, under this name: a message sent over another one
    // could overtake its questions.
    const QDBusConnection bridge(QStringLiteral("a11y"));
    if (!QAccessible::isActive() || !bridge.isConnected()) {
        return false;
    }
    // Any method the registry answers in turn does; the peer interface's ping changes nothing and needs no argument.
    const QDBusMessage ping = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry"),
        QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
    // Owned by the context: a wait that ends on its bound leaves no call behind once the context has gone.
    auto* watcher = new QDBusPendingCallWatcher(bridge.asyncCall(ping, static_cast<int>(bound.count())), &context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &context,
                     [answered = std::move(answered)](QDBusPendingCallWatcher* call) {
                         call->deleteLater(); // not a window: the pending call's watcher
                         // An error comes in turn too.
                         answered();
                     });
    return true;
}

AccessibilityKeyAnswers::AccessibilityKeyAnswers(Clock& clock, Ask ask, QObject* parent)
    : QObject(parent), m_ask(std::move(ask)), m_bound(clock.createTimer(Timer::Mode::singleShot))
{
    connect(m_bound.get(), &Timer::timeout, this, [this] {
        LD_LOG(Info, UserInterface,
               QStringLiteral("quitting without the accessibility registry's answers after %1 ms").arg(bound.count()));
        m_stage = Stage::done;
        finish();
    });
    // Counted from the start: a window kept for its keys waits for the ones that came before the quit too.
    QCoreApplication::instance()->installEventFilter(this);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

AccessibilityKeyAnswers::~AccessibilityKeyAnswers() = default;

void AccessibilityKeyAnswers::wait(std::function<void()> then)
{
    if (m_stage != Stage::idle) {
        return;
    }
    m_stage = Stage::waiting;
    m_then = std::move(then);
    m_bound->start(bound);
    askAgain();
}

AccessibilityKeyAnswers::KeptWindow::KeptWindow(AccessibilityKeyAnswers& answers, std::function<void()> then)
    : m_answers(&answers), m_then(std::move(then))
{
    ++answers.m_kept;
}

AccessibilityKeyAnswers::KeptWindow::~KeptWindow()
{
    // Dropped unanswered with its context.
    if (m_answers != nullptr && m_then) {
        --m_answers->m_kept;
    }
}

void AccessibilityKeyAnswers::KeptWindow::letGo()
{
    if (m_answers != nullptr) {
        --m_answers->m_kept;
    }
    std::exchange(m_then, nullptr)();
}

void AccessibilityKeyAnswers::afterAnswers(QObject& context, std::function<void()> then)
{
    if (m_stage == Stage::done) {
        then();
        return;
    }
    askFor(context, std::make_shared<KeptWindow>(*this, std::move(then)));
}

void AccessibilityKeyAnswers::countKeysFirst()
{
    // Installed again, the application filter is in front of the bridge's own and counts each key before the bridge
    // asks about it. Counting as the window system delivers a key is not enough: Qt makes an event of it later, from
    // the event loop, so a key counted before a question went out can be asked about after it.
    QCoreApplication::instance()->installEventFilter(this);
}

void AccessibilityKeyAnswers::askFor(QObject& context, std::shared_ptr<KeptWindow> kept)
{
    countKeysFirst();
    const quint64 keysWhenAsked = m_keys;
    const bool asked = m_ask(
        context, [self = QPointer<AccessibilityKeyAnswers>(this), context = QPointer(&context), keysWhenAsked, kept] {
            if (!kept->m_then) {
                return;
            }
            if (self != nullptr && context != nullptr && self->m_keys != keysWhenAsked) {
                // A key that came meanwhile was asked about after the question, so it is answered after it.
                self->askFor(*context, kept);
                return;
            }
            // The keys answered until now were handed back as posted events, ahead of what the window's release
            // leaves to the loop.
            kept->letGo();
        });
    if (!asked) {
        kept->letGo();
    }
}

bool AccessibilityKeyAnswers::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != QByteArrayLiteral("xcb_generic_event_t")) {
        return false;
    }
    const auto type = static_cast<const xcb_generic_event_t*>(message)->response_type & 0x7F;
    return (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) && tookKey();
}

bool AccessibilityKeyAnswers::eventFilter(QObject* watched, QEvent* event)
{
    // The bridge holds back keys from the window system only; the ones it hands back are not.
    if (event->spontaneous() && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
        tookKey()) {
        return true;
    }
    return QObject::eventFilter(watched, event);
}

bool AccessibilityKeyAnswers::tookKey()
{
    if (m_stage == Stage::done) {
        // The loop is ending: the bridge would hold the key for an answer that comes too late, and no window would
        // act on it any more.
        return true;
    }
    ++m_keys;
    return false;
}

void AccessibilityKeyAnswers::askAgain()
{
    countKeysFirst();
    const quint64 keysWhenAsked = m_keys;
    const bool asked = m_ask(*this, [self = QPointer<AccessibilityKeyAnswers>(this), keysWhenAsked] {
        if (self != nullptr) {
            self->answered(keysWhenAsked);
        }
    });
    if (!asked) {
        // No bridge holds keys back (any longer): nothing to wait for, and no key to keep from it.
        QCoreApplication::instance()->removeEventFilter(this);
        QCoreApplication::instance()->removeNativeEventFilter(this);
        m_stage = Stage::done;
        m_bound->stop();
        finish();
    }
}

void AccessibilityKeyAnswers::answered(quint64 keysWhenAsked)
{
    if (m_stage != Stage::waiting) {
        return;
    }
    if (m_keys != keysWhenAsked || m_kept > 0) {
        askAgain();
        return;
    }
    m_stage = Stage::done;
    m_bound->stop();
    // Behind the keys the last answers handed back, which are delivered first, to windows that are all still there.
    QMetaObject::invokeMethod(this, &AccessibilityKeyAnswers::finish, Qt::QueuedConnection);
}

void AccessibilityKeyAnswers::finish()
{
    if (m_then) {
        std::exchange(m_then, nullptr)();
    }
}
