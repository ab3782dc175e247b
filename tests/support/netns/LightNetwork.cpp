/*
 * Builds a network of simulated lights in which one number fixes a light's address, host name and
 * service name. add() starts the servers and then publishes an announcement for them, and
 * waitUntilAnnounced() blocks until the announcements are established or an error is stored. Echo
 * requests are silenced through a packet filter table that is installed on first use and removed
 * by the destructor. Failures from all of these steps land in one shared error string.
 */
#include "tests/support/netns/LightNetwork.h"

#include "tests/support/lightsim/SecureLightEndpoint.h"
#include "tests/support/timing/EventLoopWait.h"

#include <QProcess>

#include <algorithm>

namespace {

// The packet filter table the network owns in its namespace: one set of silenced addresses and one rule that drops
// echo requests sent to them. Dropped on the way in, so neither the kernel's echo reply nor a raw socket sees them.
constexpr char filterTable[] = "lumidock_lights";

// The set starts empty and the chain accepts by default, so installing the table changes nothing
// until an address is added to the set.
QByteArray filterScript()
{
    return QByteArray("table inet ") + filterTable +
           " {\n"
           "  set silenced { type ipv4_addr; }\n"
           "  chain input {\n"
           "    type filter hook input priority 0; policy accept;\n"
           "    ip daddr @silenced icmp type echo-request drop\n"
           "  }\n"
           "}\n";
}

// In milliseconds, and applied to each wait separately: a run that starts slowly, hangs and is
// killed can block for up to three times this long.
constexpr int filterTimeout = 5000;

} // namespace

LightNetwork::LightNetwork(QObject* parent) : QObject(parent) {}

LightNetwork::~LightNetwork()
{
    // Withdrawn while the servers still run, so no service is left pointing at a closed port.
    for (Entry& entry : m_entries) {
        entry.announcement->withdraw();
    }
    // Deleting the table takes its set and rule along, so silenced addresses need not be removed
    // one by one.
    if (m_filterInstalled) {
        runPacketFilter(QByteArray("delete table inet ") + filterTable + '\n');
    }
}

QHostAddress LightNetwork::address(int number)
{
    return QHostAddress(QStringLiteral("127.0.0.%1").arg(number));
}

QString LightNetwork::hostName(int number)
{
    return QStringLiteral("light%1.local").arg(number);
}

QString LightNetwork::serviceName(int number)
{
    return QStringLiteral("Light %1").arg(number);
}

// A product of type 201 named "Halvo" as light 3 gives "dt=201", "md=Halvo" and "id=L3".
QList<QByteArray> LightNetwork::txtFor(const SimulatedProduct& product, int number)
{
    return {"dt=" + QByteArray::number(product.deviceType), "md=" + product.name.toUtf8(),
            "id=L" + QByteArray::number(number)};
}

QString LightNetwork::serviceType(const LightSpec& spec)
{
    return spec.serviceType + QLatin1Char('.');
}

// An entry is stored only after the servers listen and the announcement is under way. On an
// earlier failure the local light is destroyed with its sockets, and the network stays as it was.
bool LightNetwork::add(const LightSpec& spec)
{
    const std::optional<SimulatedProduct> product = SimulatedProduct::named(spec.product);
    if (!product) {
        m_error = QStringLiteral("no simulated product %1").arg(spec.product);
        return false;
    }
    // One light per address, so the address makes the serial number unique.
    auto light = std::make_unique<SimulatedLight>(
        *product, spec.serialNumber.value_or(QStringLiteral("NET%1-%2").arg(product->deviceType).arg(spec.number)));
    if (!light->listen(address(spec.number), spec.listenPort)) {
        m_error = QStringLiteral("light %1 cannot listen: %2").arg(spec.number).arg(light->errorString());
        return false;
    }
    // Read back after listening, because a requested port of 0 is replaced by a real one. A secure
    // light then announces its secure port instead, though the plain server keeps running.
    quint16 port = light->port();
    if (spec.secure) {
        if (!light->listenSecure(address(spec.number), *spec.secure)) {
            m_error = QStringLiteral("light %1 cannot listen securely: %2")
                          .arg(spec.number)
                          .arg(light->secureEndpoint()->errorString());
            return false;
        }
        port = static_cast<quint16>(light->secureEndpoint()->url().port());
    }
    SimulatedAnnouncement::Record record;
    record.hostName = hostName(spec.number);
    record.address = address(spec.number);
    record.serviceName = serviceName(spec.number);
    record.serviceType = spec.serviceType;
    record.port = spec.announcedPort.value_or(port);
    record.txt = txtFor(*product, spec.number);
    auto announcement = std::make_unique<SimulatedAnnouncement>(record);
    // Connected before publish(), so that a failure reported during that call is kept too. Later
    // ones arrive through the event loop and end waitUntilAnnounced().
    connect(announcement.get(), &SimulatedAnnouncement::failed, this,
            [this](const QString& error) { m_error = error; });
    announcement->publish();
    m_entries.push_back({spec, std::move(light), std::move(announcement)});
    return true;
}

bool LightNetwork::waitUntilAnnounced(std::chrono::milliseconds timeout)
{
    // A stored error also ends the wait, so a failed announcement does not use up the whole
    // timeout. With no lights the condition holds at once.
    const bool established = waitUntil(
        [this] {
            return !m_error.isEmpty() || std::all_of(m_entries.cbegin(), m_entries.cend(), [](const Entry& entry) {
                return entry.announcement->isEstablished();
            });
        },
        timeout);
    if (!established && m_error.isEmpty()) {
        m_error = QStringLiteral("the announcements were not established within %1 ms").arg(timeout.count());
    }
    return m_error.isEmpty();
}

// An unknown number ends the process, so the public accessors can hand out references without a
// check.
const LightNetwork::Entry& LightNetwork::entry(int number) const
{
    const auto found = std::find_if(m_entries.cbegin(), m_entries.cend(),
                                    [number](const Entry& entry) { return entry.spec.number == number; });
    if (found == m_entries.cend()) {
        qFatal("no simulated light %d on the network", number);
    }
    return *found;
}

// The light is held by pointer, so this reference survives later calls of add(); the one from
// spec() points into the vector and may not.
SimulatedLight& LightNetwork::light(int number) const
{
    return *entry(number).light;
}

SimulatedAnnouncement& LightNetwork::announcement(int number) const
{
    return *entry(number).announcement;
}

const LightNetwork::LightSpec& LightNetwork::spec(int number) const
{
    return entry(number).spec;
}

bool LightNetwork::setAnswersEcho(int number, bool answers)
{
    // True when the light is already in the wanted state. The test is needed because nft reports
    // an error for deleting an element that is not in the set.
    if (answers != m_silenced.contains(number)) {
        return true;
    }
    // Installed on first need, so a network that never silences a light does not need nft.
    if (!m_filterInstalled) {
        if (!runPacketFilter(filterScript())) {
            return false;
        }
        m_filterInstalled = true;
    }
    const QByteArray element = address(number).toString().toLatin1();
    const QByteArray command = answers ? "delete" : "add";
    if (!runPacketFilter(command + " element inet " + filterTable + " silenced { " + element + " }\n")) {
        return false;
    }
    // The list changes only after nft succeeded, which keeps it equal to the set in the kernel.
    if (answers) {
        m_silenced.removeAll(number);
    } else {
        m_silenced.append(number);
    }
    return true;
}

bool LightNetwork::runPacketFilter(const QByteArray& script)
{
    QProcess nft;
    // Merged so that readAll() below also returns what nft wrote to its error output.
    nft.setProcessChannelMode(QProcess::MergedChannels);
    nft.start(QStringLiteral("nft"), {QStringLiteral("-f"), QStringLiteral("-")});
    if (!nft.waitForStarted(filterTimeout)) {
        m_error = QStringLiteral("nft cannot start (%1): run scripts/install-deps.sh").arg(nft.errorString());
        return false;
    }
    nft.write(script);
    // nft reads the script from standard input up to its end; without the close it would wait for
    // more until the timeout.
    nft.closeWriteChannel();
    if (!nft.waitForFinished(filterTimeout)) {
        nft.kill();
        // Waits for the killed process to end, so the QProcess is not destroyed while it still
        // runs.
        nft.waitForFinished(filterTimeout);
        m_error = QStringLiteral("nft did not finish");
        return false;
    }
    if (nft.exitStatus() != QProcess::NormalExit || nft.exitCode() != 0) {
        m_error = QStringLiteral("nft failed on \"%1\": %2")
                      .arg(QString::fromUtf8(script.trimmed()), QString::fromUtf8(nft.readAll().trimmed()));
        return false;
    }
    return true;
}

// The caller owns the flood, which is already published. It is not among the entries, so
// waitUntilAnnounced() does not wait for it. The callback copies the prefix because it may run
// after this function returns; prefix "X" and n = 7 give "id=X7".
std::unique_ptr<ServiceFlood> LightNetwork::flood(const QString& prefix, int count, int number, quint16 port)
{
    auto flood = std::make_unique<ServiceFlood>(
        ServiceFlood::Spec{.prefix = prefix,
                           .count = count,
                           .hostName = hostName(number),
                           .address = address(number),
                           .port = port,
                           .txt = [prefix](int n) {
                               return QList<QByteArray>{"dt=201", "md=Halvo",
                                                        (QStringLiteral("id=") + prefix + QString::number(n)).toUtf8()};
                           }});
    flood->publish();
    return flood;
}
