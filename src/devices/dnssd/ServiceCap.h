#pragma once

#include "devices/discovery/NetService.h"

#include <cstddef>
#include <optional>
#include <vector>

// The bound on the services a browser follows at once, and the services that wait for room past it. A cap that a
// flood fills must not lock real lights out, so the services of lights seen in earlier runs (known) wait before the
// others, each kind in the order it came. The waiting list is bounded too: past it, services are dropped.
//
// The first service that has to wait is worth a line; the next such line is due only once the list emptied.
class ServiceCap final {
public:
    struct Waiting {
        NetService service;
        bool known = false;
    };

    ServiceCap(std::size_t maximumFollowed, std::size_t maximumWaiting)
        : m_maximumFollowed(maximumFollowed), m_maximumWaiting(maximumWaiting)
    {
    }

    // Whether that many followed services leave no room.
    bool isFull(std::size_t followed) const { return followed >= m_maximumFollowed; }

    // Puts the service on the waiting list: after the known ones when it is known, else at the end. One that waits
    // already, or that finds the list full, is not added. True when a line is due for it.
    bool wait(const NetService& service, bool known);
    // Takes the service off the waiting list; false when it did not wait.
    bool remove(const NetService& service);
    // Takes the first services off the list, at most count, in order.
    std::vector<Waiting> takeFirst(std::size_t count);
    // Takes the first service off the list, if any.
    std::optional<Waiting> takeNext();
    // Makes the next line due when no service waits any more.
    void rearmLineIfEmpty();
    // Forgets every waiting service; the next line is due.
    void clear();

    bool isEmpty() const { return m_waiting.empty(); }
    std::size_t waitingCount() const { return m_waiting.size(); }
    // Known first, each kind in the order it came.
    const std::vector<Waiting>& waiting() const { return m_waiting; }

private:
    std::size_t m_maximumFollowed;
    std::size_t m_maximumWaiting;
    std::vector<Waiting> m_waiting;
    bool m_lineDue = true;
};
