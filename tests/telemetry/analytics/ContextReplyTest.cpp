/*
 * Checks that a posted reply runs its function once, on the thread of its context object, and not
 * at all when that object is gone or was null. Each test posts and then turns this thread's event
 * loop, where a queued call would run. The functions write to locals they capture by reference, so
 * each test also ends its threads before those locals go.
 */
#include "telemetry/analytics/ContextReply.h"

#include "tests/support/timing/EventLoopWait.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {
namespace LUMIDOCK_UNITY_ID {

TEST(ContextReplyTest, RunsOnceOnTheContextsThread)
{
    QObject context;
    int calls = 0;
    Qt::HANDLE ranOn = nullptr;
    const ContextReply reply(&context, [&] {
        ++calls;
        ranOn = QThread::currentThreadId();
    });
    std::thread worker([reply] {
        reply.post();
        reply.post();
    });
    worker.join();
    ASSERT_TRUE(waitUntil([&calls] { return calls > 0; }));
    // The wait ends at the first call; this extra turn lets a wrongly queued second one run before
    // the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ranOn, QThread::currentThreadId());
}

TEST(ContextReplyTest, DropsTheCallOnceTheContextIsGone)
{
    bool called = false;
    auto context = std::make_unique<QObject>();
    const ContextReply reply(context.get(), [&called] { called = true; });
    context.reset();
    reply.post();
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
}

TEST(ContextReplyTest, ANullContextPostsNothing)
{
    bool called = false;
    const ContextReply reply(nullptr, [&called] { called = true; });
    reply.post();
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
}

// The worker posts while this thread deletes the context: every round the call either runs or is dropped, and no post
// ever reaches a deleted context (which the sanitizer builds would report).
TEST(ContextReplyTest, AContextDeletedWhileAWorkerPostsIsNeverReached)
{
    constexpr int rounds = 200;
    std::atomic<int> calls = 0;
    for (int round = 0; round < rounds; ++round) {
        auto* context = new QObject;
        const ContextReply reply(context, [&calls] { ++calls; });
        std::atomic<bool> go = false;
        std::thread worker([reply, &go] {
            while (!go) {
            }
            reply.post();
        });
        // Frees the spinning worker, so that its post and the delete happen close together.
        go = true;
        delete context;
        worker.join();
    }
    QCoreApplication::processEvents();
    // The loop does not turn before the delete, so even a call queued in time is dropped with its
    // context.
    EXPECT_EQ(calls, 0);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
