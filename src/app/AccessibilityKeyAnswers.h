#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>

class Clock;
class QEvent;
class Timer;

// Lets the accessibility bridge's questions about keys be answered before the event loop ends. While an assistive
// technology is active, Qt's bridge holds back every key the program receives and asks the desktop's accessibility
// registry whether the technology takes it; only the answer hands the key on to its window. The bridge frees none it
// still holds when it goes, nor one whose window has gone by the time of its answer. Quitting on a key (Ctrl+Q) leaves
// such keys as a rule: the key's own releases follow the quit.
//
// The registry answers its questions in the order they were asked, so a message of our own sent over the bridge's
// connection is answered after every question before it. Once that answer is in, and no further key came meanwhile,
// the bridge has handed its keys back (they are delivered before the wait ends); a key that came during the wait is
// followed by another message. The wait is bounded: a registry that does not answer must not hold the quit up.
//
// A window that a key closes needs the same: the bridge hands a key it held back to the window it came for, and one
// whose window has been destroyed meanwhile is never freed. Such a window is kept (hidden) until the keys received
// until it closed, and the ones that came while waiting, have been answered.
//
// Keys are counted (and, once the wait is over, kept from the bridge) as the X server delivers them, before Qt makes
// events of them: the bridge puts its application event filter in front again whenever the assistive technology
// changes what it listens to. They are counted again by an application filter put in front whenever a question goes
// out: Qt makes the event of a key the X server delivered later, from the event loop, so the bridge can ask about a
// key counted before a question after it. Elsewhere that filter does both.
//
// Main thread only.
class AccessibilityKeyAnswers final : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AccessibilityKeyAnswers)

public:
    static constexpr std::chrono::milliseconds bound{500};

    // Sends a message that the registry answers after every question asked before it, and calls `answered` when its
    // answer comes (the real one: or an error, within the bound), unless the context has gone by then. False when no
    // bridge asks the registry anything: nothing was sent.
    using Ask = std::function<bool(QObject& context, std::function<void()> answered)>;

    // The real one: a ping over the bridge's own connection, while an assistive technology is active.
    static bool askRegistry(QObject& context, std::function<void()> answered);

    // The clock outlives the object.
    AccessibilityKeyAnswers(Clock& clock, Ask ask, QObject* parent = nullptr);
    ~AccessibilityKeyAnswers() override;

    // Calls `then` once: at once when there is nobody to wait for, else from the event loop once the keys received
    // until then have been answered, or when the bound has passed. From then on the keys that still come go nowhere.
    // A second call changes nothing. The quit waits for the windows still kept too.
    void wait(std::function<void()> then);

    // Calls `then` once the keys received until now, and the ones received meanwhile, have been answered; at once
    // when there is nobody to wait for, and once the quit's wait is over (a modal run the loop's end cut short lets
    // go of its window then): every key the bridge got has been answered or given up on, later ones go nowhere, and
    // no answer would be heard any more. Not when the context has gone first.
    void afterAnswers(QObject& context, std::function<void()> then);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Stage { idle, waiting, done };

    // A window kept until its keys are answered: counted from its question until it is let go of or its question is
    // dropped with the context.
    struct KeptWindow {
        Q_DISABLE_COPY_MOVE(KeptWindow)
        KeptWindow(AccessibilityKeyAnswers& answers, std::function<void()> then);
        ~KeptWindow();
        void letGo();

        const QPointer<AccessibilityKeyAnswers> m_answers;
        std::function<void()> m_then;
    };

    // Counts a key the window system delivered; true when it is to go nowhere.
    bool tookKey();
    // Puts the application filter in front of the bridge's, so that a key is counted before the bridge asks about it.
    void countKeysFirst();
    // Asks again, or ends the wait when nobody is there to ask.
    void askAgain();
    // Asks for a window kept, and again until no key came meanwhile.
    void askFor(QObject& context, std::shared_ptr<KeptWindow> kept);
    void answered(quint64 keysWhenAsked);
    void finish();

    const Ask m_ask;
    const std::unique_ptr<Timer> m_bound;
    std::function<void()> m_then;
    // The keys the window system delivered: the ones the bridge holds back.
    quint64 m_keys = 0;
    Stage m_stage = Stage::idle;
    // The windows kept until their keys are answered (or their context goes).
    int m_kept = 0;
};
