/*
 * Builds the updater, the notification centre and the version details from the running build and
 * its configuration. The updater is made only after its feed address has passed two checks, so
 * callers must handle a null result. Each call makes a new object or map and keeps no reference to
 * it; ownership passes to the caller through the returned pointer.
 */
#include "app/updates/ProgramUpdates.h"

#include "desktop/SingleInstance.h"
#include "desktop/UserNotificationCenter.h"
#include "foundation/config/BundleVersion.h"
#include "foundation/config/ProgramConfiguration.h"
#include "foundation/logging/Logger.h"
#include "foundation/requests/ServiceAddress.h"
#include "updates/SoftwareUpdater.h"

#include <QDBusConnection>
#include <QDateTime>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

namespace {

// The project's own legal notice, shown under the version.
const QString copyrightLine = QStringLiteral("Copyright \u00a9 2026 The Lumidock developers");

} // namespace

std::unique_ptr<SoftwareUpdater> ProgramUpdates::makeUpdater(Clock& clock, Preferences preferences,
                                                             const ProgramConfiguration& configuration)
{
    const std::optional<QString> feed = configuration.required(&ProgramConfiguration::updateFeedURL);
    if (!feed) {
        return nullptr;
    }
    // An empty refusal means the address is accepted. StrictMode keeps QUrl from repairing a
    // malformed address, so the check judges the text as configured.
    if (const QString refusal = ServiceAddress::refusal(QUrl(*feed, QUrl::StrictMode)); !refusal.isEmpty()) {
        LD_LOG(Error, General,
               QStringLiteral("no update checks: the update feed's address is refused: %1").arg(refusal));
        return nullptr;
    }
    // The updater takes the build number as text. Time comes from a callback in UTC, so it does
    // not depend on the local time zone, and openPage passes on whether the desktop accepted the
    // request to open the page.
    return std::make_unique<SoftwareUpdater>(
        *feed, QString::number(BundleVersion::buildNumber()),
        SoftwareUpdater::Services{.clock = clock,
                                  .preferences = preferences,
                                  .now = [] { return QDateTime::currentDateTimeUtc(); },
                                  .openPage = [](const QUrl& page) { return QDesktopServices::openUrl(page); }});
}

std::unique_ptr<UserNotificationCenter> ProgramUpdates::makeNotificationCenter()
{
    // The display name is read at the time of this call, so it has to be set on the application
    // beforehand.
    return std::make_unique<UserNotificationCenter>(QDBusConnection::sessionBus(),
                                                    QGuiApplication::applicationDisplayName(),
                                                    SingleInstance::applicationIdentifier());
}

QVariantMap ProgramUpdates::programInfo()
{
    // Both version values are stored as strings, the build number being converted from its numeric
    // form.
    return {{QStringLiteral("CFBundleShortVersionString"), BundleVersion::shortVersion()},
            {QStringLiteral("CFBundleVersion"), QString::number(BundleVersion::buildNumber())},
            {QStringLiteral("NSHumanReadableCopyright"), copyrightLine}};
}
