#pragma once

#include "devices/discovery/NetService.h"

#include <QHash>

#include <list>

// Entries kept in the order they were added and found by their service (name, type and domain), each at most once.
// A stream of services that each come for a second keeps hundreds of entries at a time, and every report of the
// DNS-SD layer looks one up: a walk through all of them for each would cost every arrival as much as there are
// lights. Lookup, addition and removal here take constant time; the order serves whoever walks them.
//
// Entry is a record with a NetService member `service`, which identifies it while it is kept.
template <typename Entry> class ServiceKeyedList final {
public:
    using Entries = std::list<Entry>;
    using iterator = typename Entries::iterator;
    using const_iterator = typename Entries::const_iterator;

    iterator begin() { return m_entries.begin(); }
    iterator end() { return m_entries.end(); }
    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }
    auto rbegin() const { return m_entries.crbegin(); }
    auto rend() const { return m_entries.crend(); }
    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    const Entry& front() const { return m_entries.front(); }

    // Adds the entry at the end; an entry of an equal service leaves first.
    Entry& append(Entry entry)
    {
        erase(entry.service);
        const NetService key = entry.service;
        const iterator added = m_entries.insert(m_entries.end(), std::move(entry));
        m_index.insert(key, added);
        return *added;
    }
    // The entry of an equal service, or null.
    Entry* find(const NetService& service)
    {
        const auto indexed = m_index.constFind(service);
        return indexed != m_index.cend() ? &**indexed : nullptr;
    }
    const Entry* find(const NetService& service) const
    {
        const auto indexed = m_index.constFind(service);
        return indexed != m_index.cend() ? &**indexed : nullptr;
    }
    // Removes the entry of an equal service; false when there is none.
    bool erase(const NetService& service)
    {
        const auto indexed = m_index.constFind(service);
        if (indexed == m_index.cend()) {
            return false;
        }
        m_entries.erase(*indexed);
        m_index.erase(indexed);
        return true;
    }
    void popFront() { erase(m_entries.front().service); }
    void clear()
    {
        m_index.clear();
        m_entries.clear();
    }

private:
    Entries m_entries;
    // The key is a copy of the entry's service: an entry may change its other fields (address, TXT record).
    QHash<NetService, iterator> m_index;
};
