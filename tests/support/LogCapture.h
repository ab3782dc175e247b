/*
 * Registers an observer with the logger on construction and removes it on destruction; in between,
 * the observer appends what it receives under a mutex. Readers take the same mutex, so lines may
 * arrive from another thread meanwhile.
 */
#pragma once

#include "foundation/logging/Logger.h"

#include <QMutex>
#include <QStringList>

#include <vector>

// Records every log line while it exists, for tests that check what was logged.
class LogCapture final {
public:
    struct Line {
        LogCategory category;
        LogLevel level;
        QString message;
    };

    LogCapture()
        : m_handle(Logger::addObserver([this](LogCategory category, LogLevel level, const QString& message) {
              QMutexLocker locker(&m_mutex);
              m_lines.push_back({category, level, message});
          }))
    {
    }
    ~LogCapture() { Logger::removeObserver(m_handle); }
    // The observer holds this object's address, and a copy would remove the same handle a second
    // time.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Line> lines() const
    {
        QMutexLocker locker(&m_mutex);
        return m_lines;
    }

    // Number of lines whose message contains the text.
    int count(const QString& text) const
    {
        QMutexLocker locker(&m_mutex);
        int n = 0;
        for (const auto& line : m_lines) {
            // A line counts once even when it contains the text twice.
            n += line.message.contains(text) ? 1 : 0;
        }
        return n;
    }

    void clear()
    {
        QMutexLocker locker(&m_mutex);
        m_lines.clear();
    }

private:
    mutable QMutex m_mutex;
    std::vector<Line> m_lines;
    // Declared last so that the mutex and the list exist before the observer can be called.
    int m_handle;
};
