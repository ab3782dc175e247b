/*
 * Decides when the update feed is checked and what is done with the answer. The timer and the user
 * both end up in check(), which passes the feed address to the reader; the reader's answer returns
 * through finishCheck(), which sets the time of the next check, picks the newest usable item and
 * informs the delegate. The single-shot timer is set again after a check, when the preference
 * changes and at construction. m_userInitiated carries from check() to finishCheck() whether the
 * user is waiting for the outcome.
 */
#include "updates/SoftwareUpdater.h"

#include "foundation/logging/Logger.h"
#include "platform/Clock.h"
#include "platform/Timer.h"
#include "updates/SoftwareUpdaterDelegate.h"
#include "updates/SoftwareVersion.h"
#include "updates/UpdateFeedReader.h"

#include <algorithm>
#include <utility>

SoftwareUpdater::SoftwareUpdater(QString builtInFeed, QString currentVersion, Services services, QObject* parent)
    : QObject(parent), m_builtInFeed(std::move(builtInFeed)), m_currentVersion(std::move(currentVersion)),
      m_services(std::move(services)), m_reader(new UpdateFeedReader(m_services.clock, this)),
      m_timer(m_services.clock.createTimer(Timer::Mode::singleShot))
{
    connect(m_timer.get(), &Timer::timeout, this, &SoftwareUpdater::checkForUpdatesInBackground);
    // The switch may change elsewhere too (the settings file); the schedule follows it either way.
    m_services.preferences.observe(DefaultsKey::automaticallyChecksForUpdates, this, [this] {
        scheduleFromLastCheck();
        emit automaticallyChecksForUpdatesChanged(automaticallyChecksForUpdates());
    });
    scheduleFromLastCheck();
}

SoftwareUpdater::~SoftwareUpdater() = default;

bool SoftwareUpdater::automaticallyChecksForUpdates() const
{
    return m_services.preferences.boolValue(DefaultsKey::automaticallyChecksForUpdates);
}

void SoftwareUpdater::setAutomaticallyChecksForUpdates(bool enabled)
{
    // Only the preference is written here; the observer set up in the constructor reschedules and
    // emits the signal.
    if (enabled != automaticallyChecksForUpdates()) {
        m_services.preferences.setValue(DefaultsKey::automaticallyChecksForUpdates, enabled);
    }
}

void SoftwareUpdater::checkForUpdates()
{
    check(true);
}

void SoftwareUpdater::checkForUpdatesInBackground()
{
    check(false);
}

bool SoftwareUpdater::isChecking() const
{
    return m_reader->isFetching();
}

void SoftwareUpdater::check(bool userInitiated)
{
    // Starting a second fetch would replace the first and lose its completion. A background
    // request that comes during a user's check leaves it the user's.
    if (isChecking()) {
        m_userInitiated = m_userInitiated || userInitiated;
        return;
    }
    // The flag and the timer are settled before fetch(), which calls finishCheck() at once when it
    // refuses the address; stopping the timer afterwards would cancel the retry just scheduled.
    m_userInitiated = userInitiated;
    m_timer->stop();
    const std::optional<QString> chosen = m_delegate ? m_delegate->feedURLString() : std::nullopt;
    m_reader->fetch(QUrl(chosen.value_or(m_builtInFeed), QUrl::StrictMode),
                    [this](const UpdateFeedReader::Result& result) { finishCheck(result); });
}

void SoftwareUpdater::finishCheck(const AppcastParser::Result& result)
{
    // Taken and reset before the delegate or a signal's receiver is called, since either may start
    // a new check that sets the flag for itself.
    const bool userInitiated = std::exchange(m_userInitiated, false);
    Outcome outcome = Outcome::failed;
    if (const auto* failure = std::get_if<QString>(&result)) {
        if (*failure != m_loggedFailure) {
            LD_LOG(Error, General, QStringLiteral("update check failed: %1").arg(*failure));
            m_loggedFailure = *failure;
        }
        // The stored date stays as it was, so after a restart the schedule still counts from the
        // last feed that could be read.
        schedule(retryInterval);
    } else {
        m_loggedFailure.clear();
        m_services.preferences.setValue(DefaultsKey::lastUpdateCheckDate, m_services.now());
        schedule(checkInterval);
        const std::optional<AppcastItem> update = foundUpdate(std::get<QList<AppcastItem>>(result));
        outcome = update ? Outcome::updateFound : Outcome::upToDate;
        if (update) {
            // Asked every time, so that a delegate's one-time permission is used up by the check it was given for.
            const bool delegateAllows = m_delegate && m_delegate->mayShowUpdate(*update);
            if (delegateAllows || userInitiated) {
                showUpdate(*update);
            }
        }
    }
    // Told after background and user checks alike, failed ones included, once the next check is
    // scheduled.
    if (m_delegate) {
        m_delegate->didFinishUpdateCycle();
    }
    if (userInitiated) {
        emit userInitiatedCheckFinished(outcome);
    }
}

std::optional<AppcastItem> SoftwareUpdater::foundUpdate(const QList<AppcastItem>& items)
{
    std::optional<AppcastItem> update = newestUpdate(items, m_currentVersion);
    if (update && m_delegate) {
        m_delegate->didFindValidUpdate(*update);
    }
    return update;
}

std::optional<AppcastItem> SoftwareUpdater::newestUpdate(const QList<AppcastItem>& items, const QString& currentVersion)
{
    std::optional<AppcastItem> newest;
    for (const AppcastItem& item : items) {
        // With "1.9" running, "1.8" and "1.9.0" are skipped and "1.10" goes on.
        if (SoftwareVersion::compare(item.version, currentVersion) <= 0) {
            continue;
        }
        // The page goes to the browser: only an encrypted address of a host, whatever the feed says.
        const QUrl& page = item.releasePage;
        // Tested before the item can become the newest, so that a newer item with an unusable page
        // does not hide an older one that can be shown.
        if (!page.isValid() || page.scheme() != QLatin1String("https") || page.host().isEmpty()) {
            LD_LOG(Error, General,
                   QStringLiteral("update %1 passed over: its release page is not an https address")
                       .arg(item.displayVersion));
            continue;
        }
        // The feed's order does not matter, except that the first of several equal versions is
        // kept.
        if (!newest || SoftwareVersion::compare(item.version, newest->version) > 0) {
            newest = item;
        }
    }
    return newest;
}

void SoftwareUpdater::showUpdate(const AppcastItem& item)
{
    LD_LOG(Default, General,
           QStringLiteral("opening the release page of version %1: %2")
               .arg(item.displayVersion, item.releasePage.toString(QUrl::FullyEncoded)));
    m_services.openPage(item.releasePage);
}

void SoftwareUpdater::schedule(std::chrono::milliseconds delay)
{
    if (automaticallyChecksForUpdates()) {
        m_timer->start(delay);
    } else {
        m_timer->stop();
    }
}

void SoftwareUpdater::scheduleFromLastCheck()
{
    const QDateTime now = m_services.now();
    // Without a usable date the last check counts as a day old, which leaves nothing to wait for
    // but the minimum delay.
    const QDateTime last = m_services.preferences.dateValue(DefaultsKey::lastUpdateCheckDate).value_or(QDateTime());
    // A last check in the future (the clock was set back) waits a day at most.
    const auto sinceLast = last.isValid() ? std::chrono::milliseconds(last.msecsTo(now)) : checkInterval;
    // A check 20 hours ago leaves 4 hours; one 30 hours ago gives minus 6, raised to one minute; a
    // date 2 hours ahead gives 26, lowered to 24.
    const auto remaining =
        std::clamp<std::chrono::milliseconds>(checkInterval - sinceLast, firstCheckDelay, checkInterval);
    schedule(remaining);
}
