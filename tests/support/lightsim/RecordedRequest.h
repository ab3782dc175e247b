#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <chrono>

// One request as the simulated light received it, kept for a test's assertions.
struct RecordedRequest final {
    int number = 0; // counting from 1, in arrival order
    QByteArray method;
    QString path;
    QString query;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    std::chrono::steady_clock::time_point time;
};

// The requests of the list with the method and path, in their order.
inline QList<RecordedRequest> requestsTo(const QList<RecordedRequest>& requests, const QByteArray& method,
                                         const QString& path)
{
    QList<RecordedRequest> matching;
    for (const RecordedRequest& request : requests) {
        if (request.method == method && request.path == path) {
            matching.append(request);
        }
    }
    return matching;
}

// Each request of the list as "METHOD path", in their order.
inline QStringList requestLines(const QList<RecordedRequest>& requests)
{
    QStringList lines;
    for (const RecordedRequest& request : requests) {
        lines.append(QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path);
    }
    return lines;
}
