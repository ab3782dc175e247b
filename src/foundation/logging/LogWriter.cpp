#include "foundation/logging/LogWriter.h"

#include "foundation/logging/JournalSink.h"
#include "foundation/logging/LogFiles.h"
#include "foundation/logging/LogLineText.h"
#include "platform/ThreadSignalStack.h"

#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <thread>

namespace {

// Lines gathered in one batch are written together; a flood is still written in pieces of about this size.
constexpr qsizetype maximumPendingBytes = 64 * 1024;

// After a wake-up the writer lets lines gather for this long. Meanwhile callers find it awake and queue without
// the wake-up call, which would otherwise cost each log call more than everything else it does.
constexpr auto gatheringTime = std::chrono::milliseconds(1);

// Lines held back before the rotation are the few of a launch; a flood beyond this is left to the journal.
constexpr qsizetype maximumHeldBytes = 256 * 1024;

LogWriter* forkingInstance = nullptr;

} // namespace

LogWriter::LogWriter(FailureReporter reportFailure) : m_reportFailure(std::move(reportFailure))
{
    forkingInstance = this;
    pthread_atfork(&LogWriter::beforeFork, &LogWriter::afterForkInParent, &LogWriter::afterForkInChild);
    std::thread([this] { run(); }).detach();
}

// The queue's lock is held across fork() so that the child never inherits it locked by a thread it does not have.
void LogWriter::beforeFork()
{
    forkingInstance->m_mutex.lock();
}

void LogWriter::afterForkInParent()
{
    forkingInstance->m_mutex.unlock();
}

void LogWriter::afterForkInChild()
{
    LogWriter& writer = *forkingInstance;
    // What is still queued belongs to the parent, which writes it.
    writer.m_queue.clear();
    writer.m_handledCount = writer.m_queuedCount;
    writer.m_withoutWriter = true;
    writer.m_mutex.unlock();
}

void LogWriter::write(std::chrono::system_clock::time_point time, LogCategory category, LogLevel level,
                      const QString& message)
{
    enqueue({Entry::Kind::Line, time, category, level, message});
}

void LogWriter::closeFile()
{
    enqueue({Entry::Kind::Close, {}, LogCategory::General, LogLevel::Default, {}});
}

void LogWriter::holdFile()
{
    enqueue({Entry::Kind::Hold, {}, LogCategory::General, LogLevel::Default, {}});
}

void LogWriter::releaseFile()
{
    enqueue({Entry::Kind::Release, {}, LogCategory::General, LogLevel::Default, {}});
}

bool LogWriter::flush(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    const std::uint64_t target = m_queuedCount;
    return m_handled.wait_for(lock, timeout, [&] { return m_handledCount >= target; });
}

void LogWriter::enqueue(Entry entry)
{
    if (m_withoutWriter) {
        if (entry.kind == Entry::Kind::Line) {
            JournalSink::writeStandardError(entry.category, entry.level, entry.message.toUtf8());
        }
        return;
    }
    bool wake = false;
    {
        const std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(entry));
        ++m_queuedCount;
        wake = m_writerWaiting;
        m_writerWaiting = false;
    }
    // Only a sleeping writer needs the (comparatively costly) wake-up; a busy one finds the entry on its next round.
    if (wake) {
        m_wake.notify_one();
    }
}

void LogWriter::run()
{
    ThreadSignalStack::prepareThisThread();
    std::deque<Entry> batch;
    QByteArray pending;
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_queue.empty()) {
            while (m_queue.empty()) {
                m_writerWaiting = true;
                m_wake.wait(lock);
            }
            m_writerWaiting = false;
            lock.unlock();
            std::this_thread::sleep_for(gatheringTime);
            lock.lock();
        }
        batch.swap(m_queue);
        lock.unlock();

        for (const Entry& entry : batch) {
            handle(entry, pending);
        }
        writePending(pending);
        const auto handled = static_cast<std::uint64_t>(batch.size());
        batch.clear();

        lock.lock();
        m_handledCount += handled;
        m_handled.notify_all();
    }
}

void LogWriter::handle(const Entry& entry, QByteArray& pending)
{
    switch (entry.kind) {
    case Entry::Kind::Hold:
        writePending(pending);
        closeCurrentFile();
        m_holding = true;
        return;
    case Entry::Kind::Release:
        m_holding = false;
        if (!m_held.isEmpty() && openCurrentFile()) {
            pending += m_held;
            m_fileSize += m_held.size();
        }
        m_held.clear();
        return;
    case Entry::Kind::Close:
        writePending(pending);
        closeCurrentFile();
        // Held lines never reach a file once it is closed: they were the journal's alone. Later lines go to the file.
        m_holding = false;
        m_held.clear();
        return;
    case Entry::Kind::Line:
        break;
    }
    m_repeats.admit(entry.category, entry.level, LogLineText::of(entry.message), entry.time,
                    [this, &entry, &pending](LogCategory category, LogLevel level, const QString& line) {
                        writeLine(entry.time, category, level, line, pending);
                    });
}

void LogWriter::writeLine(std::chrono::system_clock::time_point time, LogCategory category, LogLevel level,
                          const QString& line, QByteArray& pending)
{
    const QByteArray text = line.toUtf8();
    JournalSink::send(category, level, text);
    if (!m_holding && m_fileDescriptor >= 0 && m_fileSize >= maximumFileSize) {
        writePending(pending);
        closeCurrentFile();
        LogFiles::rotate(m_reportFailure);
    }
    QByteArray& target = m_holding ? m_held : pending;
    if (m_holding ? m_held.size() >= maximumHeldBytes : !openCurrentFile()) {
        return;
    }
    const qsizetype before = target.size();
    target += dateText(time);
    target += ' ';
    target += Logger::levelName(level).toLatin1();
    target += ' ';
    target += text;
    target += '\n';
    if (!m_holding) {
        m_fileSize += target.size() - before;
    }
    if (pending.size() >= maximumPendingBytes) {
        writePending(pending);
    }
}

bool LogWriter::openCurrentFile()
{
    if (m_fileDescriptor >= 0) {
        return true;
    }
    const std::optional<QString> folder = LogFiles::directory(m_reportFailure);
    if (folder) {
        m_fileDescriptor = LogFiles::openCurrent(*folder);
    }
    if (m_fileDescriptor >= 0) {
        struct stat status {};
        m_fileSize = ::fstat(m_fileDescriptor, &status) == 0 ? static_cast<std::int64_t>(status.st_size) : 0;
    }
    return m_fileDescriptor >= 0;
}

void LogWriter::closeCurrentFile()
{
    if (m_fileDescriptor >= 0) {
        ::close(m_fileDescriptor);
        m_fileDescriptor = -1;
    }
}

void LogWriter::writePending(QByteArray& pending)
{
    const char* data = pending.constData();
    qsizetype left = pending.size();
    while (left > 0 && m_fileDescriptor >= 0) {
        const ssize_t written = ::write(m_fileDescriptor, data, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            break; // a failed write drops the lines silently: there is nowhere left to say so
        }
        data += written;
        left -= written;
    }
    pending.clear();
}

// "2026-03-01 14:05:09 +0000": the moment of the call in UTC. Consecutive lines mostly share their second.
QByteArray LogWriter::dateText(std::chrono::system_clock::time_point time)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    if (seconds != m_cachedSecond) {
        std::tm parts{};
        gmtime_r(&seconds, &parts);
        char text[40];
        const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S +0000", &parts);
        m_cachedDate = QByteArray(text, static_cast<qsizetype>(length));
        m_cachedSecond = seconds;
    }
    return m_cachedDate;
}
