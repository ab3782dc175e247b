/*
 * Takes a snapshot of the network state from Qt and writes it to the log as three lines. request()
 * logs at once when the state is known or when no backend can be loaded; otherwise it leaves a
 * waiter that logs on the next change of reachability. currentPath() translates Qt's state into a
 * Path, and lines() turns that into text without touching the network. waitingReport is the only
 * shared state and keeps a second request from adding another waiter.
 */
#include "app/NetworkStatusReport.h"

#include "foundation/logging/Logger.h"

#include <QCoreApplication>
#include <QNetworkInformation>
#include <QPointer>

namespace {

// An empty name marks an interface that lines() leaves out of its list.
QString interfaceName(NetworkStatusReport::Interface interface)
{
    switch (interface) {
    case NetworkStatusReport::Interface::wifi:
        return QStringLiteral("WiFi");
    case NetworkStatusReport::Interface::cellular:
        return QStringLiteral("Cellular");
    case NetworkStatusReport::Interface::wiredEthernet:
        return QStringLiteral("Ethernet");
    case NetworkStatusReport::Interface::other:
        break;
    }
    return {};
}

QString statusText(NetworkStatusReport::Status status)
{
    switch (status) {
    case NetworkStatusReport::Status::satisfied:
        return QStringLiteral("connection is satisfied");
    case NetworkStatusReport::Status::unsatisfied:
        return QStringLiteral("connection is not available");
    case NetworkStatusReport::Status::requiresConnection:
        return QStringLiteral("connection does not have a usable route");
    case NetworkStatusReport::Status::unknown:
        break;
    }
    return QStringLiteral("connection is not available (unknown status)");
}

QString trueFalse(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// Unknown media and those without a case here, such as Bluetooth, become other and so have no name
// in the report.
NetworkStatusReport::Interface interfaceOf(QNetworkInformation::TransportMedium medium)
{
    switch (medium) {
    case QNetworkInformation::TransportMedium::WiFi:
        return NetworkStatusReport::Interface::wifi;
    case QNetworkInformation::TransportMedium::Cellular:
        return NetworkStatusReport::Interface::cellular;
    case QNetworkInformation::TransportMedium::Ethernet:
        return NetworkStatusReport::Interface::wiredEthernet;
    default:
        return NetworkStatusReport::Interface::other;
    }
}

// Site: routes beyond the link but no internet; Local: the link alone.
NetworkStatusReport::Path currentPath(const QNetworkInformation& information)
{
    NetworkStatusReport::Path path;
    switch (information.reachability()) {
    case QNetworkInformation::Reachability::Online:
    case QNetworkInformation::Reachability::Site:
        path.status = NetworkStatusReport::Status::satisfied;
        path.hasGateway = true;
        break;
    // The link is up, so the interface is still added below, but hasGateway is not set.
    case QNetworkInformation::Reachability::Local:
        path.status = NetworkStatusReport::Status::requiresConnection;
        break;
    // Returns early, so no interface is listed for a connection that does not exist.
    case QNetworkInformation::Reachability::Disconnected:
        path.status = NetworkStatusReport::Status::unsatisfied;
        return path;
    case QNetworkInformation::Reachability::Unknown:
        return path;
    }
    path.interfaces.append(interfaceOf(information.transportMedium()));
    return path;
}

// The report waiting for the first state; lives on the main thread only.
QPointer<QObject> waitingReport;

} // namespace

// For Ethernet that is online, the lines are "Currently connected via [Ethernet], connection is
// satisfied, gateway with address available", then True for the network and True for the internet.
QStringList NetworkStatusReport::lines(const Path& path)
{
    QStringList names;
    bool localInterface = false;
    for (const Interface interface : path.interfaces) {
        const QString name = interfaceName(interface);
        if (!name.isEmpty()) {
            names.append(name);
        }
        // Cellular does not count as a local network: with it alone the second line says False
        // even with a gateway.
        localInterface = localInterface || interface == Interface::wifi || interface == Interface::wiredEthernet;
    }
    // The three values go into one arg() call, which fills all places in a single pass; a percent
    // sign inside a value is not taken for a place.
    return {
        QStringLiteral("Currently connected via [%1], %2%3")
            .arg(names.join(QStringLiteral(", ")), statusText(path.status),
                 path.hasGateway ? QStringLiteral(", gateway with address available") : QString()),
        QStringLiteral("Is connected to the network: %1").arg(trueFalse(localInterface && path.hasGateway)),
        QStringLiteral("Is connected to the internet: %1").arg(trueFalse(!names.isEmpty())),
    };
}

void NetworkStatusReport::request()
{
    // Further requests are dropped only while one waits; after it has logged, a new call reports
    // again.
    if (waitingReport) {
        return;
    }
    const QNetworkInformation* information =
        QNetworkInformation::loadDefaultBackend() ? QNetworkInformation::instance() : nullptr;
    // Without a backend the report is still written, from a Path with its default values.
    if (information == nullptr) {
        log(Path{});
        return;
    }
    // A backend may not know the state right after loading, so Unknown means waiting rather than
    // logging.
    if (information->reachability() != QNetworkInformation::Reachability::Unknown) {
        log(currentPath(*information));
        return;
    }
    // The application owns the waiter, so one that never gets a signal goes with it, and its
    // connection too; the QPointer then turns null by itself.
    QObject* waiter = new QObject(QCoreApplication::instance());
    waitingReport = waiter;
    // Only the first state counts, also when more arrive before the waiter is gone.
    QObject::connect(information, &QNetworkInformation::reachabilityChanged, waiter, [information, waiter] {
        // After the first signal waitingReport is null or belongs to a newer waiter, so a late
        // call for this one does nothing.
        if (waitingReport == waiter) {
            waitingReport = nullptr;
            waiter->deleteLater(); // not a window: the context of the one connection
            // The state is read again from the source, because the report needs the transport
            // medium as well as the reachability.
            log(currentPath(*information));
        }
    });
}

void NetworkStatusReport::log(const Path& path)
{
    for (const QString& line : lines(path)) {
        public_os_log(LogCategory::UserInterface, LogLevel::Default, line);
    }
}
