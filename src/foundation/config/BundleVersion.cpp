/*
 * Turns two build-time macros into the version texts and number, so changing them needs a rebuild.
 */
#include "foundation/config/BundleVersion.h"

QString BundleVersion::shortVersion()
{
    return QStringLiteral(LUMIDOCK_SHORT_VERSION);
}

qint64 BundleVersion::buildNumber()
{
    return LUMIDOCK_BUILD_NUMBER;
}

QString BundleVersion::versionString()
{
    return QStringLiteral("%1 (%2)").arg(shortVersion()).arg(buildNumber());
}
