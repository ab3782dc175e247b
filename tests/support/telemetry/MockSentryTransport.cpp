/*
 * Turns transport calls into log lines so a test can run without a crash-reporting service.
 * Errors, breadcrumbs and the user first go into the shared recorder, which the header's getters
 * read, and are then logged. Messages are logged but not recorded, so a test cannot query them
 * afterwards, and flush has nothing to wait for because nothing is queued.
 */
#include "tests/support/telemetry/MockSentryTransport.h"

#include "telemetry/crash/SentryConfiguration.h"
#include "telemetry/crash/SentryDsn.h"

#include <QStringList>

namespace {

using Level = TelemetryLogger::Level;

// A missing context reads "none", while a context without tags still shows its level, followed by
// "tags: []". Tags a=1 and b=2 show as "tags: [a: 1, b: 2]".
QString contextText(const std::optional<ErrorContext>& context)
{
    if (!context) {
        return QStringLiteral("none");
    }
    QStringList tags;
    for (auto it = context->tags.constBegin(); it != context->tags.constEnd(); ++it) {
        tags.append(it.key() + QStringLiteral(": ") + it.value());
    }
    return QStringLiteral("level: %1, tags: [%2]").arg(rawValue(context->level), tags.join(QStringLiteral(", ")));
}

// Text that does not parse is replaced by a fixed marker, so the raw DSN does not reach the log
// even when it is malformed.
QString dsnHost(const QString& dsn)
{
    const auto parsed = SentryDsn::parse(dsn);
    if (const auto* valid = std::get_if<SentryDsn>(&parsed)) {
        return valid->host();
    }
    return QStringLiteral("(invalid)");
}

} // namespace

MockSentryTransport::MockSentryTransport() = default;

bool MockSentryTransport::start(const SentryConfiguration& configuration)
{
    m_logger.log(Level::info, QStringLiteral("[MockSentry] Started with DSN host: %1, environment: %2")
                                  .arg(dsnHost(configuration.dsn), configuration.environment));
    // The DSN is read for the log line alone, so a malformed one still counts as a successful
    // start.
    return true;
}

void MockSentryTransport::capture(const TrackedError& error, const std::optional<ErrorContext>& context)
{
    m_recorded.addError({error, context});
    m_logger.log(Level::error, QStringLiteral("[MockSentry] Captured error: %1, context: %2")
                                   .arg(error.localizedDescription, contextText(context)));
}

void MockSentryTransport::setUser(const QString& id)
{
    m_recorded.setUser(id);
    m_logger.log(Level::info, QStringLiteral("[MockSentry] Set user: ") + id);
}

void MockSentryTransport::clearUser()
{
    // An absent value, unlike an empty id, lets currentUserId() tell "no user" from a user whose
    // id is empty.
    m_recorded.setUser(std::nullopt);
    m_logger.log(Level::info, QStringLiteral("[MockSentry] Cleared user"));
}

void MockSentryTransport::addBreadcrumb(const QString& message, const QString& category, ErrorLevel level)
{
    m_recorded.addBreadcrumb({message, category, level});
    m_logger.log(Level::debug,
                 QStringLiteral("[MockSentry] Breadcrumb [%1/%2]: %3").arg(category, rawValue(level), message));
}

void MockSentryTransport::captureMessage(const QString& message, ErrorLevel level,
                                         const QList<TrackingAttachment>& attachments,
                                         const std::optional<ErrorContext>& context)
{
    Q_UNUSED(context);
    // One substitution pass: a "%1" inside the message stays text.
    m_logger.log(Level::info, QStringLiteral("[MockSentry] Message [%1]: %2, attachments: %3")
                                  .arg(rawValue(level), message, QString::number(attachments.size())));
}

void MockSentryTransport::flush(std::chrono::milliseconds timeout)
{
    Q_UNUSED(timeout);
}
