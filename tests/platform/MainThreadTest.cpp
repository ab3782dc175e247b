/*
 * Exercises the main-thread helpers both on the test's own thread, which is the application's main
 * one, and on a worker started by onWorker. Results come back through locals captured by
 * reference, so those must outlive the worker and the queued calls. Queued work runs when the main
 * thread handles its posted events.
 */
#include "platform/MainThread.h"
#include "tests/support/timing/EventLoopWait.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {
namespace LUMIDOCK_UNITY_ID {

// Runs the work on a fresh worker thread and spins the main event loop until the worker has finished.
void onWorker(const std::function<void()>& work)
{
    std::unique_ptr<QThread> worker(QThread::create(work));
    worker->start();
    // Calling wait() alone would block the main thread, and a worker inside runOnMainBlocking
    // would then never be served.
    EXPECT_TRUE(waitUntil([&worker] { return worker->isFinished(); }));
    // Even if the wait above timed out, the thread must end before its QThread is destroyed, which
    // is fatal in Qt otherwise.
    worker->wait();
}

TEST(MainThread, KnowsWhichThreadIsMain)
{
    EXPECT_TRUE(MainThread::isMainThread());
    std::atomic<bool> onWorkerIsMain{true};
    onWorker([&] { onWorkerIsMain = MainThread::isMainThread(); });
    EXPECT_FALSE(onWorkerIsMain);
}

TEST(MainThread, RunOnMainQueuesForTheMainThread)
{
    QThread* ranOn = nullptr;
    MainThread::runOnMain([&] { ranOn = QThread::currentThread(); });
    EXPECT_EQ(ranOn, nullptr);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(ranOn, QThread::currentThread());

    ranOn = nullptr;
    onWorker([&] { MainThread::runOnMain([&] { ranOn = QThread::currentThread(); }); });
    // The worker has ended, so its call waits in the main thread's queue.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(ranOn, QCoreApplication::instance()->thread());
}

TEST(MainThread, RunOnMainBlockingReturnsAfterTheFunctionRan)
{
    bool ranInline = false;
    MainThread::runOnMainBlocking([&] { ranInline = true; });
    EXPECT_TRUE(ranInline);

    std::atomic<QThread*> ranOn{nullptr};
    std::atomic<bool> seenByWorker{false};
    onWorker([&] {
        MainThread::runOnMainBlocking([&] { ranOn = QThread::currentThread(); });
        // Read in the worker right after the call: a check made later could not tell blocking from
        // mere queueing.
        seenByWorker = ranOn.load() != nullptr;
    });
    EXPECT_TRUE(seenByWorker);
    EXPECT_EQ(ranOn.load(), QCoreApplication::instance()->thread());
}

TEST(MainThreadDeathTest, AssertionEndsTheProgramOffTheMainThread)
{
    // This style runs the test afresh in a child process instead of going on from a fork, which
    // suits a body that starts threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    MainThread::assertMainThread("on main");
    EXPECT_DEATH(onWorker([] { MainThread::assertMainThread("DeviceManager::update"); }),
                 "DeviceManager::update must run on the main thread");
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
