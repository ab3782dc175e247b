#include "tests/support/fakediscovery/FakeServiceDiscovery.h"

void FakeServiceDiscovery::searchForServices(const QString& type, const QString&)
{
    calls.append(QStringLiteral("search ") + type);
}

void FakeServiceDiscovery::stopSearch()
{
    calls.append(QStringLiteral("stopSearch"));
    emit searchStopped();
}

void FakeServiceDiscovery::resolve(const NetService& service, std::chrono::milliseconds timeout)
{
    calls.append(QStringLiteral("resolve %1 %2").arg(service.name()).arg(timeout.count()));
}

void FakeServiceDiscovery::stopResolving(const NetService& service)
{
    calls.append(QStringLiteral("stopResolving ") + service.name());
    emit serviceStopped(service);
}

void FakeServiceDiscovery::startMonitoring(const NetService& service)
{
    calls.append(QStringLiteral("startMonitoring ") + service.name());
}

void FakeServiceDiscovery::forget(const NetService& service)
{
    calls.append(QStringLiteral("forget ") + service.name());
}
