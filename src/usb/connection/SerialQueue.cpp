/*
 * Keeps the waiting jobs in a list under a mutex, from which a single thread takes the front one;
 * the constructor starts that thread, and the destructor empties the list, wakes the thread and
 * joins it.
 */
#include "usb/connection/SerialQueue.h"

#include "platform/ThreadSignalStack.h"

SerialQueue::SerialQueue(const QString& name)
{
    setObjectName(name);
    start();
}

SerialQueue::~SerialQueue()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_jobs.clear();
    }
    m_wake.notify_all();
    wait();
}

void SerialQueue::async(std::function<void()> job)
{
    {
        const std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_all();
}

void SerialQueue::run()
{
    ThreadSignalStack::prepareThisThread();
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_stopping) {
                return;
            }
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // Run without the lock, so that async() never waits for a job to end.
        job();
    }
}
