/*
 * Writes each request into calls and, once answerResolutions() has been called, answers resolve()
 * through a timer on the given clock. Each such resolution puts a new number into m_running under
 * the service's name; stopping, forgetting or resolving again removes or replaces it, so the old
 * timer finds no match and stays silent.
 */
#include "tests/support/fakediscovery/FakeServiceDiscovery.h"

#include "platform/Clock.h"

void FakeServiceDiscovery::searchForServices(const QString& type, const QString&)
{
    calls.append(QStringLiteral("search ") + type);
}

void FakeServiceDiscovery::stopSearch()
{
    calls.append(QStringLiteral("stopSearch"));
    m_running.clear();
    emit searchStopped();
}

void FakeServiceDiscovery::resolve(const NetService& service, std::chrono::milliseconds timeout)
{
    calls.append(QStringLiteral("resolve %1 %2").arg(service.name()).arg(timeout.count()));
    if (!m_answering) {
        return;
    }
    const quint64 number = ++m_resolutions;
    m_running.insert(service.name(), number);
    m_answering->clock.singleShot(m_answering->after, this, [this, service, number] {
        // Numbers start at 1 and a missing name reads as 0, so a stopped resolution does not
        // match. After two calls for one name, timer 1 finds 2 and gives up.
        if (m_running.value(service.name()) != number) {
            return;
        }
        // The entry goes before the signal, so a slot may resolve the same service again without
        // losing its new entry.
        m_running.remove(service.name());
        answeredResolutions += 1;
        if (const std::optional<NetService> answer = m_answering->resolution(service)) {
            emit resolved(*answer);
        } else {
            emit resolveFailed(service, QStringLiteral("no answer"));
        }
    });
}

void FakeServiceDiscovery::answerResolutions(Clock& clock, std::chrono::milliseconds after, Resolution resolution)
{
    m_answering.emplace(Answering{clock, after, std::move(resolution)});
}

void FakeServiceDiscovery::stopResolving(const NetService& service)
{
    calls.append(QStringLiteral("stopResolving ") + service.name());
    m_running.remove(service.name());
    emit serviceStopped(service);
}

void FakeServiceDiscovery::startMonitoring(const NetService& service)
{
    calls.append(QStringLiteral("startMonitoring ") + service.name());
}

void FakeServiceDiscovery::forget(const NetService& service)
{
    calls.append(QStringLiteral("forget ") + service.name());
    m_running.remove(service.name());
}
