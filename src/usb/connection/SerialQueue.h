#pragma once

#include <QString>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

// Runs jobs one after another, in the order given, on a thread of its own. Destroying the queue drops the jobs
// that have not started and waits for the running one, which its owner must have told to finish.
class SerialQueue final : public QThread {
public:
    explicit SerialQueue(const QString& name);
    ~SerialQueue() override;
    Q_DISABLE_COPY_MOVE(SerialQueue)

    void async(std::function<void()> job);

protected:
    void run() override;

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
};
