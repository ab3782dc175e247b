#pragma once

#include <QString>
#include <QtGlobal>

class SentryClient;

// Sends the crash records an earlier run left in the folder, one fatal event each, and removes each record once the
// service has taken it (or the user has switched reporting off meanwhile); a record that could not be delivered
// (the service refused it, or the program ended first) stays for the next start. Only the newest
// maximumWaitingRecords wait: older ones are removed with a log line. A malformed record is logged and removed, as is
// a record the handler did not finish.
class PendingCrashReports final {
public:
    static constexpr qsizetype maximumWaitingRecords = 10;

    PendingCrashReports() = delete;

    // Returns how many records were handed to the client.
    static int send(const QString& folder, SentryClient& client);
    // Removes every record without sending it: crash reporting is off, and what it held is not kept.
    static void discard(const QString& folder);
};
