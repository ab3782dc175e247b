#include "tests/support/fakehid/FakeHidDevice.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <thread>

namespace {

TEST(HidDevice, deliversInputReportsAndRemovalToEveryHandlerOnTheDeviceThread)
{
    FakeHidDevice device;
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

TEST(HidDevice, removingAHandlerWaitsForItsRunningCall)
{
    FakeHidDevice device;
    std::atomic<bool> entered{false};
    std::atomic<bool> finished{false};
    const int token = device.addInputReportHandler([&](const QByteArray&) {
        entered = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        finished = true;
    });
    std::thread sender([&] { device.sendInputReports({QByteArrayLiteral("x")}); });
    while (!entered) {
        std::this_thread::yield();
    }
    device.removeHandler(token);
    EXPECT_TRUE(finished);
    sender.join();
}

} // namespace
