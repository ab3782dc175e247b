#pragma once

#include "foundation/logging/LogRepeatFilter.h"
#include "foundation/logging/Logger.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

// The one writer thread behind every log call. Callers only queue an entry (the moment of the call, the level and
// category, the finished message); the thread takes the entries in queue order, sends each to the journal and
// appends its line to BASE0.log. The file is opened at the first line that finds it closed and stays open until a
// close entry; a line whose file cannot be opened is dropped. Lines are written whole, in the order in which they
// were queued, each with one write() per batch so that a crash loses at most what was still queued.
//
// Nothing a caller logs can flood the disk or forge a line: each message is written in its LogLineText form, a line
// repeated within a minute only once with a count (LogRepeatFilter), and a current file that grows past
// maximumFileSize is rotated like the files at launch, so the files together stay below ten times that size.
//
// A child made with fork() has no writer thread, and any lock another thread held at the fork stays held in it. There
// every line goes straight to standard error without taking a lock (death tests fork, and their children log on
// their way out).
class LogWriter final {
public:
    using FailureReporter = std::function<void(const QString& message)>;

    static constexpr std::int64_t maximumFileSize = 8 * 1024 * 1024;

    explicit LogWriter(FailureReporter reportFailure);
    ~LogWriter() = delete; // lives as long as the process: lines may be logged until the very end
    LogWriter(const LogWriter&) = delete;
    LogWriter& operator=(const LogWriter&) = delete;

    void write(std::chrono::system_clock::time_point time, LogCategory category, LogLevel level,
               const QString& message);
    void closeFile();
    // Lines from now on go to the journal and are held back from the file until releaseFile(); a close first
    // drops them and ends the holding.
    void holdFile();
    void releaseFile();
    bool flush(std::chrono::milliseconds timeout);

private:
    struct Entry {
        enum class Kind { Line, Close, Hold, Release };
        Kind kind;
        std::chrono::system_clock::time_point time;
        LogCategory category;
        LogLevel level;
        QString message;
    };

    void enqueue(Entry entry);
    void run();
    void handle(const Entry& entry, QByteArray& pending);
    void writeLine(std::chrono::system_clock::time_point time, LogCategory category, LogLevel level,
                   const QString& line, QByteArray& pending);
    static void beforeFork();
    static void afterForkInParent();
    static void afterForkInChild();
    void writePending(QByteArray& pending);
    // Opens BASE0.log unless it is open; false when it cannot be.
    bool openCurrentFile();
    void closeCurrentFile();
    QByteArray dateText(std::chrono::system_clock::time_point time);

    FailureReporter m_reportFailure;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_handled;
    std::deque<Entry> m_queue;
    std::uint64_t m_queuedCount = 0;
    std::uint64_t m_handledCount = 0;
    bool m_writerWaiting = false;
    bool m_withoutWriter = false;

    // Writer thread only.
    int m_fileDescriptor = -1;
    bool m_holding = false;
    QByteArray m_held;
    std::int64_t m_fileSize = 0;
    LogRepeatFilter m_repeats;
    std::int64_t m_cachedSecond = -1;
    QByteArray m_cachedDate;
};
