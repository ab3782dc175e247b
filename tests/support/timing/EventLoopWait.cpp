#include "tests/support/timing/EventLoopWait.h"

#include <QEventLoop>
#include <QTimer>

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    if (condition()) {
        return true;
    }
    QEventLoop loop;
    QTimer check;
    check.setInterval(std::chrono::milliseconds(1));
    // A condition may itself run the event loop (a D-Bus call that waits for its answer with the loop running), in
    // which the check's next tick comes: it is not asked again until it answered, or each tick would nest a call
    // inside the last, and the loop could never unwind to end at the limit.
    bool asking = false;
    // Once seen to hold, the condition is met: asked again it may no longer hold (a window another program shows and
    // then redraws, a tool that fails once under load).
    bool held = false;
    QObject::connect(&check, &QTimer::timeout, &loop, [&loop, &condition, &asking, &held] {
        if (asking || held) {
            return;
        }
        asking = true;
        held = condition();
        asking = false;
        if (held) {
            loop.quit();
        }
    });
    QTimer::singleShot(limit, &loop, [&loop, &check] {
        check.stop();
        loop.quit();
    });
    check.start();
    loop.exec();
    return held || condition();
}
