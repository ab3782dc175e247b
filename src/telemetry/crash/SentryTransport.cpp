/*
 * Turns tracked errors and plain messages into client events, and passes user changes, breadcrumbs
 * and flushes on to the client. Both capture paths get level, tags and extras from one helper, add
 * their own part and then hand the event over. Optional hooks run after the client call they
 * belong to, so the client is already up to date when a hook is told.
 */
#include "telemetry/crash/SentryTransport.h"

#include "telemetry/crash/SentryClient.h"
#include "telemetry/crash/SentryConfiguration.h"
#include "telemetry/crash/SentryEvent.h"

namespace {

// The scope's level wins over the event's own, as the service applies a scope.
SentryEvent eventIn(ErrorLevel level, const std::optional<ErrorContext>& context)
{
    SentryEvent event;
    event.level = level;
    if (context) {
        event.level = context->level;
        event.tags = context->tags;
        event.extra = context->extra;
    }
    return event;
}

} // namespace

SentryTransport::SentryTransport(SentryClient& client, Hooks hooks) : m_client(client), m_hooks(std::move(hooks)) {}

bool SentryTransport::start(const SentryConfiguration& configuration)
{
    if (!m_client.start(configuration)) {
        return false;
    }
    // An empty std::function throws when called, and hooks may be left out, so each is tested
    // first. A failed start has returned by now and never reaches this hook.
    if (m_hooks.afterStart) {
        m_hooks.afterStart();
    }
    return true;
}

void SentryTransport::capture(const TrackedError& error, const std::optional<ErrorContext>& context)
{
    // The error level holds only without a context; a context brings its own.
    SentryEvent event = eventIn(ErrorLevel::error, context);
    event.exception = SentryException{error.typeName, error.localizedDescription};
    // Inserted after the context's tags, so these two values replace context tags with the same
    // keys.
    event.tags.insert(QStringLiteral("error.domain"), error.domain);
    event.tags.insert(QStringLiteral("error.code"), QString::number(error.code));
    m_client.captureEvent(event);
}

void SentryTransport::setUser(const QString& id)
{
    m_client.setUser(id);
    if (m_hooks.userChanged) {
        m_hooks.userChanged(id);
    }
}

void SentryTransport::clearUser()
{
    // No value, rather than an empty id, is what marks the user as gone, for the client and the
    // hook alike.
    m_client.setUser(std::nullopt);
    if (m_hooks.userChanged) {
        m_hooks.userChanged(std::nullopt);
    }
}

void SentryTransport::addBreadcrumb(const QString& message, const QString& category, ErrorLevel level)
{
    m_client.addBreadcrumb({message, category, level, std::chrono::system_clock::now(), {}});
}

void SentryTransport::captureMessage(const QString& message, ErrorLevel level,
                                     const QList<TrackingAttachment>& attachments,
                                     const std::optional<ErrorContext>& context)
{
    SentryEvent event = eventIn(level, context);
    event.message = message;
    for (const TrackingAttachment& attachment : attachments) {
        event.attachments.append({attachment.data(), attachment.filename(), attachment.contentType()});
    }
    m_client.captureEvent(event);
}

void SentryTransport::flush(std::chrono::milliseconds timeout)
{
    m_client.flush(timeout);
}
