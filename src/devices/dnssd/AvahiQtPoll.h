#pragma once

#include <avahi-common/watch.h>

#include <QObject>

#include <memory>
#include <vector>

// Runs the Avahi client library's file descriptors and timeouts on the Qt event loop of the thread that made it (the
// main thread): each AvahiWatch becomes a QSocketNotifier per direction, each AvahiTimeout a single-shot QTimer.
//
// The library may free a watch or a timeout from inside its own callback, so freed ones are only switched off at
// once: a watch is deleted on the next turn of the event loop, a timeout kept for the next one the library makes
// (it makes one for every call it waits on). A client made with api() must be freed before this object.
class AvahiQtPoll final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AvahiQtPoll)

public:
    explicit AvahiQtPoll(QObject* parent = nullptr);
    ~AvahiQtPoll() override;

    const AvahiPoll* api() const { return &m_api; }

private:
    static AvahiWatch* watchNew(const AvahiPoll* api, int fd, AvahiWatchEvent event, AvahiWatchCallback callback,
                                void* userdata);
    static void watchUpdate(AvahiWatch* watch, AvahiWatchEvent event);
    static AvahiWatchEvent watchGetEvents(AvahiWatch* watch);
    static void watchFree(AvahiWatch* watch);
    static AvahiTimeout* timeoutNew(const AvahiPoll* api, const struct timeval* tv, AvahiTimeoutCallback callback,
                                    void* userdata);
    static void timeoutUpdate(AvahiTimeout* timeout, const struct timeval* tv);
    static void timeoutFree(AvahiTimeout* timeout);

    // Deletes the watches freed since the last turn of the event loop.
    void collectFreed();
    void scheduleCollection();

    AvahiPoll m_api;
    std::vector<std::unique_ptr<AvahiWatch>> m_watches;
    std::vector<std::unique_ptr<AvahiTimeout>> m_timeouts;
    bool m_collectionScheduled = false;
};
