/*
 * Checks the handler contract of HID devices through the fake device: input reports and removal
 * reach the registered handlers on the device's own thread, and removing a handler waits for a
 * call of it that is still running. The second test needs three threads, one delivering a report,
 * one removing the handler and the test itself, which coordinate through atomics.
 */
#include "tests/support/fakehid/FakeHidDevice.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QThread>

#include <atomic>
#include <thread>

#include <unistd.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

TEST(HidDevice, DeliversInputReportsAndRemovalToEveryHandlerOnTheDeviceThread)
{
    FakeHidDevice device;
    // Filled on the device thread and read by the test without a lock, so the test relies on
    // sendInputReports and unplug returning only after the handlers have run.
    std::vector<QString> calls;
    auto record = [&calls](const QString& call) {
        calls.push_back(call + QLatin1Char('@') + QThread::currentThread()->objectName());
    };
    const int first = device.addInputReportHandler([&](const QByteArray& r) { record(QString::fromUtf8("a:" + r)); });
    device.addInputReportHandler([&](const QByteArray& r) { record(QString::fromUtf8("b:" + r)); });
    device.addRemovalHandler([&] { record(QStringLiteral("removed")); });

    device.sendInputReports({QByteArrayLiteral("1")});
    device.removeHandler(first);
    device.sendInputReports({QByteArrayLiteral("2")});
    device.unplug();

    const QString thread = QStringLiteral("@com.trandel.usb-browser");
    EXPECT_EQ(calls, (std::vector<QString>{QStringLiteral("a:1") + thread, QStringLiteral("b:1") + thread,
                                           QStringLiteral("b:2") + thread, QStringLiteral("removed") + thread}));
}

// Whether the thread is asleep (blocked on a lock, say), as the kernel tells.
bool isAsleep(pid_t thread)
{
    QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(thread));
    if (!stat.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray line = stat.readAll();
    // "tid (name) S ...": the name may hold anything, so the state follows the last parenthesis.
    const qsizetype end = line.lastIndexOf(')');
    // In "42 (my app) S 1" the parenthesis is at index 10 and the state at 12. A line that ends
    // too early gives an empty piece, which counts as not asleep.
    return end >= 0 && line.mid(end + 2, 1) == "S";
}

TEST(HidDevice, RemovingAHandlerWaitsForItsRunningCall)
{
    FakeHidDevice device;
    std::atomic<bool> entered{false};
    // Zero means that the removing thread has not stored its identifier yet.
    std::atomic<pid_t> remover{0};
    std::atomic<bool> removed{false};
    std::atomic<bool> removedWhileRunning{false};
    const int token = device.addInputReportHandler([&](const QByteArray&) {
        entered = true;
        // Runs until the removal is either held up (its thread asleep) or, wrongly, done.
        while (!removed && (remover == 0 || !isAsleep(remover))) {
            std::this_thread::yield();
        }
        removedWhileRunning = removed.load();
    });
    std::thread sender([&] { device.sendInputReports({QByteArrayLiteral("x")}); });
    // The removal may start only once the handler is running, otherwise there would be no call to
    // wait for.
    while (!entered) {
        std::this_thread::yield();
    }
    std::thread removal([&] {
        // The kernel's thread identifier is what /proc/self/task lists. It is stored before the
        // call that may block, so the handler can watch this thread.
        remover = ::gettid();
        device.removeHandler(token);
        removed = true;
    });
    removal.join();
    sender.join();
    EXPECT_FALSE(removedWhileRunning);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
