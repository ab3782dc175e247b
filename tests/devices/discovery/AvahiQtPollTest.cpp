#include "devices/dnssd/AvahiQtPoll.h"
#include "tests/support/timing/EventLoopWait.h"

#include <avahi-common/timeval.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <set>

namespace {
namespace LUMIDOCK_UNITY_ID {

// The Avahi event-loop adapter on the Qt loop, without a daemon: watches on a pipe, timeouts on the wall clock, and
// the library's habit of freeing a watch or timeout from inside its own callback.

class Pipe {
public:
    Pipe()
    {
        if (::pipe(m_fds.data()) != 0) {
            ADD_FAILURE() << "no pipe";
        }
    }
    ~Pipe()
    {
        ::close(m_fds[0]);
        ::close(m_fds[1]);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    int reader() const { return m_fds[0]; }
    int writer() const { return m_fds[1]; }
    void write() const { ASSERT_EQ(::write(m_fds[1], "x", 1), 1); }

private:
    std::array<int, 2> m_fds{-1, -1};
};

struct WatchRecord {
    const AvahiPoll* api = nullptr;
    int calls = 0;
    AvahiWatchEvent event = static_cast<AvahiWatchEvent>(0);
    AvahiWatchEvent eventsDuringCallback = static_cast<AvahiWatchEvent>(0);
    bool freeInCallback = false;
};

void watchCallback(AvahiWatch* watch, int, AvahiWatchEvent event, void* userdata)
{
    auto* record = static_cast<WatchRecord*>(userdata);
    ++record->calls;
    record->event = event;
    record->eventsDuringCallback = record->api->watch_get_events(watch);
    if (record->freeInCallback) {
        record->api->watch_free(watch);
    }
}

struct TimeoutRecord {
    const AvahiPoll* api = nullptr;
    int calls = 0;
    bool freeInCallback = false;
};

void timeoutCallback(AvahiTimeout* timeout, void* userdata)
{
    auto* record = static_cast<TimeoutRecord*>(userdata);
    ++record->calls;
    if (record->freeInCallback) {
        record->api->timeout_free(timeout);
    }
}

// One turn of the event loop: it looks at every enabled notifier once, so a descriptor that is ready (the pipe is
// written on this thread before) and still watched is reported in it.
void turnEventLoop()
{
    QCoreApplication::processEvents();
}

timeval inMilliseconds(unsigned milliseconds)
{
    timeval tv{};
    avahi_elapse_time(&tv, milliseconds, 0);
    return tv;
}

TEST(AvahiQtPollTest, WatchesReportTheDirectionThatIsReady)
{
    struct Case {
        const char* what;
        AvahiWatchEvent wanted;
        bool onWriteEnd;
        AvahiWatchEvent expected;
    };
    const Case cases[] = {
        {"readable after a write", AVAHI_WATCH_IN, false, AVAHI_WATCH_IN},
        {"writable at once", AVAHI_WATCH_OUT, true, AVAHI_WATCH_OUT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AvahiQtPoll poll;
        Pipe pipe;
        WatchRecord record{poll.api()};
        AvahiWatch* watch = poll.api()->watch_new(poll.api(), c.onWriteEnd ? pipe.writer() : pipe.reader(), c.wanted,
                                                  &watchCallback, &record);
        pipe.write();
        ASSERT_TRUE(waitUntil([&record] { return record.calls > 0; }));
        EXPECT_EQ(record.event, c.expected);
        EXPECT_EQ(record.eventsDuringCallback, c.expected);
        EXPECT_EQ(poll.api()->watch_get_events(watch), 0);

        // Switched off, the ready descriptor is not reported any more.
        poll.api()->watch_update(watch, static_cast<AvahiWatchEvent>(0));
        const int calls = record.calls;
        turnEventLoop();
        EXPECT_EQ(record.calls, calls);
        poll.api()->watch_free(watch);
    }
}

TEST(AvahiQtPollTest, WatchFreedInItsCallbackIsNotCalledAgain)
{
    AvahiQtPoll poll;
    Pipe pipe;
    WatchRecord record{poll.api()};
    record.freeInCallback = true;
    poll.api()->watch_new(poll.api(), pipe.reader(), AVAHI_WATCH_IN, &watchCallback, &record);
    pipe.write();
    ASSERT_TRUE(waitUntil([&record] { return record.calls > 0; }));
    turnEventLoop();
    EXPECT_EQ(record.calls, 1);
}

TEST(AvahiQtPollTest, TimeoutsFireOnceAtTheirTimeUnlessDisabled)
{
    AvahiQtPoll poll;
    const AvahiPoll* api = poll.api();

    TimeoutRecord due{api};
    QElapsedTimer elapsed;
    elapsed.start();
    const timeval in60 = inMilliseconds(60);
    api->timeout_new(api, &in60, &timeoutCallback, &due);

    TimeoutRecord disabled{api};
    AvahiTimeout* never = api->timeout_new(api, nullptr, &timeoutCallback, &disabled);

    TimeoutRecord rearmed{api};
    rearmed.freeInCallback = true;
    const timeval in10s = inMilliseconds(10000);
    AvahiTimeout* moved = api->timeout_new(api, &in10s, &timeoutCallback, &rearmed);
    const timeval past = inMilliseconds(0);
    api->timeout_update(moved, &past);

    ASSERT_TRUE(waitUntil([&due] { return due.calls > 0; }));
    EXPECT_GE(elapsed.elapsed(), 55);
    // Had the first fired again, it would have done so 60 ms after its first time, before this one.
    TimeoutRecord later{api};
    later.freeInCallback = true;
    const timeval in120 = inMilliseconds(120);
    api->timeout_new(api, &in120, &timeoutCallback, &later);
    ASSERT_TRUE(waitUntil([&later] { return later.calls > 0; }));
    EXPECT_EQ(due.calls, 1);
    EXPECT_EQ(disabled.calls, 0);
    EXPECT_EQ(rearmed.calls, 1);
    api->timeout_free(never);
}

// The library makes and frees a timeout for every call it waits on, a few at a time: those made after others were
// freed take their places (no timer made and deleted for each call), and each fires once, for its own callback; the
// freed ones never fire again.
TEST(AvahiQtPollTest, TimeoutsMadeAfterOthersWereFreedTakeTheirPlaces)
{
    AvahiQtPoll poll;
    const AvahiPoll* api = poll.api();
    std::array<TimeoutRecord, 3> freed{};
    std::set<AvahiTimeout*> places;
    const timeval in30 = inMilliseconds(30);
    for (TimeoutRecord& record : freed) {
        record.api = api;
        places.insert(api->timeout_new(api, &in30, &timeoutCallback, &record));
    }
    for (AvahiTimeout* timeout : places) {
        api->timeout_free(timeout);
    }

    std::array<TimeoutRecord, 3> made{};
    const timeval in60 = inMilliseconds(60);
    for (TimeoutRecord& record : made) {
        record.api = api;
        record.freeInCallback = true;
        AvahiTimeout* timeout = api->timeout_new(api, &in60, &timeoutCallback, &record);
        EXPECT_EQ(places.erase(timeout), 1U) << "a new timeout beside the freed ones";
    }
    ASSERT_TRUE(waitUntil([&made] {
        return std::all_of(made.cbegin(), made.cend(), [](const TimeoutRecord& r) { return r.calls > 0; });
    }));
    // Had a freed one fired (at 30 ms) or one fired twice, it would have done so before this one.
    TimeoutRecord after{api};
    after.freeInCallback = true;
    const timeval in120 = inMilliseconds(120);
    api->timeout_new(api, &in120, &timeoutCallback, &after);
    ASSERT_TRUE(waitUntil([&after] { return after.calls > 0; }));
    for (std::size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(freed[i].calls, 0);
        EXPECT_EQ(made[i].calls, 1);
    }
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
