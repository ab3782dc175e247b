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
    QObject::connect(&check, &QTimer::timeout, &loop, [&loop, &condition] {
        if (condition()) {
            loop.quit();
        }
    });
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    check.start();
    loop.exec();
    return condition();
}
