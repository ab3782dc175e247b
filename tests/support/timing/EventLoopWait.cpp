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
    QObject::connect(&check, &QTimer::timeout, &loop, [&loop, &condition, &asking] {
        if (asking) {
            return;
        }
        asking = true;
        const bool holds = condition();
        asking = false;
        if (holds) {
            loop.quit();
        }
    });
    QTimer::singleShot(limit, &loop, [&loop, &check] {
        check.stop();
        loop.quit();
    });
    check.start();
    loop.exec();
    return condition();
}
