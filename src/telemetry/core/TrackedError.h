#pragma once

#include <QString>

// An error as the trackers see it: what describes it to the reader of a report, and the four values that tell two
// errors apart when reports are deduplicated.
struct TrackedError final {
    // The name of the error's type ("TrackingError", "TransportError").
    QString typeName;
    QString localizedDescription;
    // The area the code belongs to; the type name where there is no other.
    QString domain;
    qint64 code = 0;

    bool operator==(const TrackedError& other) const = default;
};
