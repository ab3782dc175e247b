/*
 * Formats an error for log lines, leaving userInfo out.
 */
#include "foundation/requests/TransportError.h"

QString TransportError::text() const
{
    return QStringLiteral("Error Domain=%1 Code=%2 \"%3\"").arg(domain).arg(code).arg(description);
}
