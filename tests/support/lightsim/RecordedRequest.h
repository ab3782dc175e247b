#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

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
