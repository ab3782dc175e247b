#include "devices/dnssd/AvahiQtPoll.h"

#include <avahi-common/timeval.h>

#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <limits>

// The library declares these types opaque and leaves their definition to the event loop integration.
struct AvahiWatch {
    AvahiQtPoll* poll = nullptr;
    int fd = -1;
    AvahiWatchCallback callback = nullptr;
    void* userdata = nullptr;
    std::unique_ptr<QSocketNotifier> reader;
    std::unique_ptr<QSocketNotifier> writer;
    // What woke the watch, while its callback runs; the library asks for it with watch_get_events.
    AvahiWatchEvent happened = static_cast<AvahiWatchEvent>(0);
    bool freed = false;
};

struct AvahiTimeout {
    AvahiQtPoll* poll = nullptr;
    AvahiTimeoutCallback callback = nullptr;
    void* userdata = nullptr;
    QTimer timer;
    bool freed = false;
};

namespace {

void enable(QSocketNotifier& notifier, AvahiWatchEvent wanted, AvahiWatchEvent direction)
{
    notifier.setEnabled((wanted & direction) != 0);
}

void runWatch(AvahiWatch* watch, AvahiWatchEvent event)
{
    if (watch->freed) {
        return;
    }
    watch->happened = event;
    watch->callback(watch, watch->fd, event, watch->userdata);
    // The callback may have freed the watch; freed watches live until the next turn of the event loop.
    watch->happened = static_cast<AvahiWatchEvent>(0);
}

// The library gives absolute times on the wall clock (gettimeofday); a time already past fires at once.
int millisecondsUntil(const struct timeval* tv)
{
    const AvahiUsec microseconds = -avahi_age(tv);
    if (microseconds <= 0) {
        return 0;
    }
    const AvahiUsec milliseconds = (microseconds + 999) / 1000;
    return static_cast<int>(std::min<AvahiUsec>(milliseconds, std::numeric_limits<int>::max()));
}

void arm(AvahiTimeout* timeout, const struct timeval* tv)
{
    if (tv == nullptr) {
        timeout->timer.stop();
        return;
    }
    timeout->timer.start(millisecondsUntil(tv));
}

// A new watch or timeout, owned by the poll's list of them.
template <typename Item, typename Callback>
Item* newItem(std::vector<std::unique_ptr<Item>>& items, AvahiQtPoll* poll, Callback callback, void* userdata)
{
    Item* item = items.emplace_back(std::make_unique<Item>()).get();
    item->poll = poll;
    item->callback = callback;
    item->userdata = userdata;
    return item;
}

} // namespace

AvahiQtPoll::AvahiQtPoll(QObject* parent)
    : QObject(parent), m_api{this,       &watchNew,   &watchUpdate,   &watchGetEvents,
                             &watchFree, &timeoutNew, &timeoutUpdate, &timeoutFree}
{
}

AvahiQtPoll::~AvahiQtPoll() = default;

AvahiWatch* AvahiQtPoll::watchNew(const AvahiPoll* api, int fd, AvahiWatchEvent event, AvahiWatchCallback callback,
                                  void* userdata)
{
    auto* poll = static_cast<AvahiQtPoll*>(api->userdata);
    AvahiWatch* raw = newItem(poll->m_watches, poll, callback, userdata);
    raw->fd = fd;
    // Errors and hang-ups make a descriptor readable, so the read notifier reports them too.
    raw->reader = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    raw->writer = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
    QObject::connect(raw->reader.get(), &QSocketNotifier::activated, poll, [raw] { runWatch(raw, AVAHI_WATCH_IN); });
    QObject::connect(raw->writer.get(), &QSocketNotifier::activated, poll, [raw] { runWatch(raw, AVAHI_WATCH_OUT); });
    watchUpdate(raw, event);
    return raw;
}

void AvahiQtPoll::watchUpdate(AvahiWatch* watch, AvahiWatchEvent event)
{
    if (watch->freed) {
        return;
    }
    enable(*watch->reader, event, AVAHI_WATCH_IN);
    enable(*watch->writer, event, AVAHI_WATCH_OUT);
}

AvahiWatchEvent AvahiQtPoll::watchGetEvents(AvahiWatch* watch)
{
    return watch->happened;
}

void AvahiQtPoll::watchFree(AvahiWatch* watch)
{
    watch->freed = true;
    watch->reader->setEnabled(false);
    watch->writer->setEnabled(false);
    watch->poll->scheduleCollection();
}

AvahiTimeout* AvahiQtPoll::timeoutNew(const AvahiPoll* api, const struct timeval* tv, AvahiTimeoutCallback callback,
                                      void* userdata)
{
    auto* poll = static_cast<AvahiQtPoll*>(api->userdata);
    // The library makes and frees a timeout for every call it waits on: a freed one is taken again rather than a
    // timer made, connected and deleted each time.
    const auto spare = std::find_if(poll->m_timeouts.begin(), poll->m_timeouts.end(),
                                    [](const std::unique_ptr<AvahiTimeout>& timeout) { return timeout->freed; });
    if (spare != poll->m_timeouts.end()) {
        AvahiTimeout* reused = spare->get();
        reused->callback = callback;
        reused->userdata = userdata;
        reused->freed = false;
        arm(reused, tv);
        return reused;
    }
    AvahiTimeout* raw = newItem(poll->m_timeouts, poll, callback, userdata);
    raw->timer.setSingleShot(true);
    QObject::connect(&raw->timer, &QTimer::timeout, poll, [raw] {
        if (!raw->freed) {
            raw->callback(raw, raw->userdata);
        }
    });
    arm(raw, tv);
    return raw;
}

void AvahiQtPoll::timeoutUpdate(AvahiTimeout* timeout, const struct timeval* tv)
{
    if (!timeout->freed) {
        arm(timeout, tv);
    }
}

void AvahiQtPoll::timeoutFree(AvahiTimeout* timeout)
{
    // Kept for the next timeout: the few the library holds at once.
    timeout->freed = true;
    timeout->timer.stop();
}

void AvahiQtPoll::scheduleCollection()
{
    if (m_collectionScheduled) {
        return;
    }
    m_collectionScheduled = true;
    QTimer::singleShot(0, this, &AvahiQtPoll::collectFreed);
}

void AvahiQtPoll::collectFreed()
{
    m_collectionScheduled = false;
    std::erase_if(m_watches, [](const std::unique_ptr<AvahiWatch>& watch) { return watch->freed; });
}
