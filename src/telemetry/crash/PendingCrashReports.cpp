/*
 * Hands the crash records in a folder to the client and deletes those that are done with. send
 * first clears unfinished files, then trims the rest to the newest, then parses each one and
 * passes it on. A parsed record's file stays until its delivery callback decides, so the files
 * themselves carry undelivered crashes to the next start.
 */
#include "telemetry/crash/PendingCrashReports.h"

#include "foundation/logging/Logger.h"
#include "telemetry/crash/CrashRecord.h"
#include "telemetry/crash/SentryClient.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QStringList entries(const QString& folder, const QString& pattern)
{
    return QDir(folder).entryList({pattern}, QDir::Files, QDir::Name);
}

} // namespace

int PendingCrashReports::send(const QString& folder, SentryClient& client)
{
    const QDir directory(folder);
    for (const QString& unfinished : entries(folder, QStringLiteral("crash-*.tmp"))) {
        QFile::remove(directory.filePath(unfinished));
    }
    // A program that crashes at every start must not pile its records up: the newest few tell what happens.
    QFileInfoList records =
        directory.entryInfoList({QStringLiteral("crash-*.crash")}, QDir::Files, QDir::Time | QDir::Reversed);
    // Time order reversed puts the oldest first, so of 12 records the first two go here and the
    // other ten are sent oldest first.
    while (records.size() > maximumWaitingRecords) {
        const QFileInfo oldest = records.takeFirst();
        public_os_log(LogCategory::Telemetry, LogLevel::Info,
                      QStringLiteral("crash record %1 dropped: only the newest %2 are kept")
                          .arg(oldest.fileName(), QString::number(maximumWaitingRecords)));
        QFile::remove(oldest.filePath());
    }
    int sent = 0;
    for (const QFileInfo& record : records) {
        const QString name = record.fileName();
        const QString path = directory.filePath(name);
        QFile file(path);
        QString error;
        std::optional<SentryEvent> event;
        if (!file.open(QIODevice::ReadOnly)) {
            error = file.errorString();
        } else {
            // One byte past the limit is enough for toEvent to see that a file is too large,
            // without reading all of it.
            event = CrashRecord::toEvent(file.read(CrashRecord::maximumRecordBytes + 1), &error);
        }
        if (!event) {
            public_os_log(LogCategory::Telemetry, LogLevel::Info,
                          QStringLiteral("crash record %1 skipped: %2").arg(name, error));
            QFile::remove(path);
            continue;
        }
        // The path is captured by value because the callback can run on the client's worker thread
        // after send has returned.
        client.captureEvent(*event, [path](SentryClient::Delivery delivery) {
            if (delivery != SentryClient::Delivery::notDelivered) {
                QFile::remove(path);
            }
        });
        ++sent;
    }
    return sent;
}

void PendingCrashReports::discard(const QString& folder)
{
    const QDir directory(folder);
    for (const QString& pattern : {QStringLiteral("crash-*.tmp"), QStringLiteral("crash-*.crash")}) {
        for (const QString& name : entries(folder, pattern)) {
            QFile::remove(directory.filePath(name));
        }
    }
}
