/*
 * Runs an echo client and three timers to judge whether a host answers. Once the client reports
 * its start, a first request goes out and the repeating send timer begins. Each packet sent arms
 * the timeout timer; replies, timeouts and failed sends update one shared counter,
 * m_pingTimeoutInARow, which decides when the delegate hears of timeouts and how fast requests
 * follow. A client failure leads through stop() to a delayed restart. Calls to the delegate come
 * last or are followed by a check that the pinger still exists, as the delegate may destroy it.
 */
#include "devices/pinger/DevicePinger.h"

#include "devices/pinger/IcmpEchoClient.h"
#include "devices/pinger/SocketAddress.h"
#include "foundation/config/DefaultsKeys.h"
#include "foundation/config/Preferences.h"
#include "foundation/logging/Logger.h"
#include "platform/Clock.h"

#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Counted in ping timeouts. Both are above 1, so a request has timed out before the next one is
// due: with a timeout of 1.5 s requests go out every 3 s, or every 12 s when slowed down.
constexpr double sendIntervalFactor = 2.0;
constexpr double slowedDownSendIntervalFactor = 8.0;
// The send timer may fire this share of the timeout late; Qt's coarse timers stay within 5 % of the interval,
// which is below timeout / 8 for an interval of 2 or 8 timeouts.
constexpr Qt::TimerType sendTimerType = Qt::CoarseTimer;

Clock::Milliseconds milliseconds(DevicePinger::Seconds seconds)
{
    // Rounds to the nearest whole millisecond instead of cutting off: 1.2346 s becomes 1235 ms.
    return Clock::Milliseconds(std::llround(seconds.count() * 1000.0));
}

QString oneDecimal(double value)
{
    return QString::number(value, 'f', 1);
}

QString oneDecimal(DevicePinger::Seconds value)
{
    return oneDecimal(value.count());
}

} // namespace

DevicePinger::DevicePinger(const QString& deviceName, const std::optional<QString>& hostName,
                           const std::optional<QByteArray>& hostAddress, Clock& clock, Preferences preferences,
                           EchoClientFactory echoClientFactory, QObject* parent)
    : DevicePinger([deviceName] { return deviceName; }, hostName, hostAddress, clock, preferences,
                   std::move(echoClientFactory), parent)
{
}

DevicePinger::DevicePinger(DeviceName deviceName, const std::optional<QString>& hostName,
                           const std::optional<QByteArray>& hostAddress, Clock& clock, Preferences preferences,
                           EchoClientFactory echoClientFactory, QObject* parent)
    : QObject(parent), m_deviceName(std::move(deviceName)), m_hostName(hostName), m_hostAddress(hostAddress),
      m_echoClientFactory(std::move(echoClientFactory)), m_clock(clock), m_preferences(preferences),
      m_sendPingTimer(clock.createTimer(Timer::Mode::repeating, sendTimerType)),
      // Timeouts are measured to the millisecond: no tolerance.
      m_pingTimeoutTimer(clock.createTimer(Timer::Mode::singleShot, Qt::PreciseTimer)),
      m_restartTimer(clock.createTimer(Timer::Mode::singleShot)),
      m_pingTimeout(m_preferences.seconds(DefaultsKey::pingTimeout)),
      m_pingTimeoutInARowThreshold(m_preferences.integerValue(DefaultsKey::pingTimeoutInARowThreshold)),
      m_lastPingTime(clock.now())
{
    if (!m_echoClientFactory) {
        m_echoClientFactory = [](const QString& name, const std::optional<QByteArray>& address) {
            return std::make_unique<IcmpEchoClient>(name, address);
        };
    }
    connect(m_sendPingTimer.get(), &Timer::timeout, this, &DevicePinger::sendPing);
    connect(m_pingTimeoutTimer.get(), &Timer::timeout, this, &DevicePinger::pingTimeoutTimerFired);
    // Goes to startClient(), not start(): start() sets the pause back to its first value, so it
    // would never grow over repeated failures.
    connect(m_restartTimer.get(), &Timer::timeout, this, &DevicePinger::startClient);
}

DevicePinger::~DevicePinger()
{
    stop();
}

std::optional<DevicePinger::Seconds> DevicePinger::sendPingInterval() const
{
    // m_sendPingInterval keeps its last value after a stop, so the timer decides whether there is
    // an interval to report.
    if (!m_sendPingTimer->isActive()) {
        return std::nullopt;
    }
    return m_sendPingInterval;
}

void DevicePinger::start()
{
    m_restartDelay = firstRestartDelay;
    startClient();
}

void DevicePinger::startClient()
{
    if (!m_hostName) {
        return;
    }
    validateTimeouts();
    // Drops an earlier client and its timers first, so that two clients never report to this
    // pinger at once.
    stop();
    m_client = m_echoClientFactory(*m_hostName, m_hostAddress);
    connect(m_client.get(), &EchoClient::didStart, this, &DevicePinger::clientDidStart);
    connect(m_client.get(), &EchoClient::didFail, this, &DevicePinger::clientDidFail);
    connect(m_client.get(), &EchoClient::didSendPacket, this, &DevicePinger::clientDidSendPacket);
    connect(m_client.get(), &EchoClient::didFailToSendPacket, this, &DevicePinger::clientDidFailToSendPacket);
    connect(m_client.get(), &EchoClient::didReceiveReply, this, &DevicePinger::clientDidReceiveReply);
    // Started after the connections are made, so that a report given during the call is not lost.
    m_client->start();
}

void DevicePinger::stop()
{
    if (m_client) {
        // Often called from inside one of the client's reports: it goes away once that call has returned.
        disconnect(m_client.get(), nullptr, this, nullptr);
        m_client->stop();
        // release() leaves m_client null at once, though the object lives on until the event loop
        // deletes it. sendPing() and clientDidStart() read that null as stopped.
        m_client.release()->deleteLater();
    }
    m_sendPingTimer->stop();
    m_pingTimeoutTimer->stop();
    m_restartTimer->stop();
}

void DevicePinger::setHostAddress(const std::optional<QByteArray>& hostAddress)
{
    m_hostAddress = hostAddress;
    // A pinger waiting for its restart counts as running: it starts right away, with the pause
    // back at its first value. A stopped one just keeps the address for its next start.
    if (m_client || m_restartTimer->isActive()) {
        start();
    }
}

void DevicePinger::sendPing()
{
    if (!m_client) {
        return;
    }
    if (m_preferences.boolValue(DefaultsKey::minimizePingPayload)) {
        m_client->sendPing(shortPayload(m_client->nextSequenceNumber()));
    } else {
        m_client->sendPing(std::nullopt);
    }
}

QString DevicePinger::displayName() const
{
    if (!m_hostAddress) {
        return deviceName();
    }
    return QStringLiteral("%1 (%2)").arg(deviceName(), numericHostString(*m_hostAddress));
}

QByteArray DevicePinger::shortPayload(quint16 sequenceNumber)
{
    // Sequence number 7 gives "00000007" and 65535 gives "00000535", so the length is the same for
    // every number.
    return QByteArray::number(sequenceNumber % 1000).rightJustified(8, '0');
}

QString DevicePinger::numericHostString(const QByteArray& address)
{
    const std::optional<int> family = SocketAddress::family(address);
    if (!family) {
        return {};
    }
    // getnameinfo() needs the length that belongs to the family; a family other than AF_INET is
    // treated as IPv6.
    const auto length = static_cast<socklen_t>(*family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6));
    std::array<char, NI_MAXHOST> host{};
    // NI_NUMERICHOST has the address written out as digits, without a name lookup that could block
    // the main thread.
    if (getnameinfo(reinterpret_cast<const sockaddr*>(address.constData()), length, host.data(),
                    static_cast<socklen_t>(host.size()), nullptr, 0, NI_NUMERICHOST) != 0) {
        return {};
    }
    return QString::fromLatin1(host.data());
}

QString DevicePinger::shortErrorDescription(const EchoClientError& error)
{
    // Only resolver codes have a text in gai_strerror(). Code 0 is no resolver error, so it falls
    // through to the error's own texts.
    if (error.domain == EchoClientError::Domain::hostLookup && error.code != 0) {
        return QString::fromLocal8Bit(gai_strerror(error.code));
    }
    return error.localizedFailureReason.value_or(error.localizedDescription);
}

void DevicePinger::validateTimeouts()
{
    // The table entries of both keys must carry a rule, as it is dereferenced here. A value out of
    // range becomes the rule's fallback, not the nearest bound.
    const DefaultsReaderRule timeoutRule = *DefaultsKeys::entry(DefaultsKey::pingTimeout).rule;
    if (!timeoutRule.accepts(m_pingTimeout.count())) {
        LD_LOG(Error, General,
               QStringLiteral("ping timeout %1 not in range %2 - %3, resetting to 1.0")
                   .arg(oneDecimal(m_pingTimeout), oneDecimal(timeoutRule.minimum), oneDecimal(timeoutRule.maximum)));
        m_pingTimeout = Seconds(timeoutRule.fallback);
    }
    const DefaultsReaderRule thresholdRule = *DefaultsKeys::entry(DefaultsKey::pingTimeoutInARowThreshold).rule;
    if (!thresholdRule.accepts(static_cast<double>(m_pingTimeoutInARowThreshold))) {
        LD_LOG(Error, General,
               QStringLiteral("ping timeouts in a row %1 not in range %2 - %3, resetting to 3")
                   .arg(m_pingTimeoutInARowThreshold)
                   .arg(static_cast<qint64>(thresholdRule.minimum))
                   .arg(static_cast<qint64>(thresholdRule.maximum)));
        m_pingTimeoutInARowThreshold = static_cast<qint64>(thresholdRule.fallback);
    }
}

void DevicePinger::startSendPingTimer(Seconds interval)
{
    m_sendPingInterval = interval;
    m_sendPingTimer->start(milliseconds(interval));
}

void DevicePinger::startPingTimeoutTimer(quint16 sequenceNumber)
{
    // One timer serves all requests, so the number it currently stands for is kept for
    // pingTimeoutTimerFired().
    m_timeoutSequenceNumber = sequenceNumber;
    m_pingTimeoutTimer->start(milliseconds(m_pingTimeout));
}

void DevicePinger::updateSendPingTimerInterval()
{
    const qint64 slowDownThreshold = m_preferences.integerValue(DefaultsKey::slowDownPingIntervalThreshold);
    // Slowing down applies only when its threshold lies above the one for telling the delegate.
    // With thresholds of 10 and 3 and a timeout of 1 s, the 11th timeout in a row changes the
    // interval from 2 s to 8 s, and the next reply changes it back.
    if (m_pingTimeoutInARowThreshold >= slowDownThreshold || !m_sendPingTimer->isActive()) {
        return;
    }
    const double factor = m_pingTimeoutInARow > slowDownThreshold ? slowedDownSendIntervalFactor : sendIntervalFactor;
    const Seconds wanted = factor * m_pingTimeout;
    // Comparing doubles exactly works because both sides come from the same product. Restarting a
    // timer that already has the right interval would push the next request back.
    if (m_sendPingInterval == wanted) {
        return;
    }
    LD_LOG(Info, General,
           QStringLiteral("will change ping interval from %1s to %2s")
               .arg(oneDecimal(m_sendPingInterval), oneDecimal(wanted)));
    m_sendPingTimer->stop();
    startSendPingTimer(wanted);
}

void DevicePinger::pingTimeoutTimerFired()
{
    const quint16 sequenceNumber = m_timeoutSequenceNumber;
    const double elapsed = std::chrono::duration<double, std::milli>(m_clock.now() - m_lastPingTime).count();
    LD_LOG(Info, General,
           QStringLiteral("ping to %1 #%2 timed out time=%3 ms (%4 in a row)")
               .arg(displayName(), QString::number(sequenceNumber), QString::number(elapsed, 'f', 3),
                    QString::number(m_pingTimeoutInARow)));
    ++m_pingTimeoutInARow;
    // With a threshold of 3 the first two timeouts end here. Skipping the interval update loses
    // nothing, since slowing down needs a count above a still higher threshold.
    if (m_pingTimeoutInARow < m_pingTimeoutInARowThreshold) {
        return;
    }
    const QPointer<DevicePinger> alive(this);
    if (DevicePingerDelegate* listener = delegate()) {
        listener->pingerTimedOut(*this, sequenceNumber);
    }
    if (alive) {
        updateSendPingTimerInterval();
    }
}

void DevicePinger::scheduleRestart()
{
    LD_LOG(
        Info, General,
        QStringLiteral("ping to %1 will start again in %2s").arg(displayName(), oneDecimal(Seconds(m_restartDelay))));
    m_restartTimer->start(m_restartDelay);
    // The current pause is used before it is doubled, so failures in a row wait 2, 4, 8, 16, 32
    // and then 60 s each time.
    m_restartDelay = std::min(m_restartDelay * 2, longestRestartDelay);
}

void DevicePinger::clientDidStart()
{
    // A client that managed to start ends the row of client failures, so the next failure waits
    // the shortest pause again.
    m_restartDelay = firstRestartDelay;
    const QPointer<DevicePinger> alive(this);
    // The repeating timer fires only after a full interval, so the first request is sent by hand.
    sendPing();
    // The report of the first request may have stopped (or ended) the pinger.
    if (alive && m_client) {
        startSendPingTimer(sendIntervalFactor * m_pingTimeout);
    }
}

void DevicePinger::clientDidFail(const EchoClientError& error)
{
    LD_LOG(Error, General, QStringLiteral("ping to %1 failed: %2").arg(displayName(), shortErrorDescription(error)));
    const QPointer<DevicePinger> alive(this);
    if (DevicePingerDelegate* listener = delegate()) {
        listener->pingerDidReceiveError(*this, error);
    }
    if (!alive) {
        return;
    }
    // Must come before scheduleRestart(): stop() also stops the restart timer and would cancel the
    // restart just planned.
    stop();
    scheduleRestart();
}

void DevicePinger::clientDidSendPacket(quint16 sequenceNumber)
{
    m_lastPingTime = m_clock.now();
    startPingTimeoutTimer(sequenceNumber);
}

void DevicePinger::clientDidFailToSendPacket(quint16 sequenceNumber, const EchoClientError& error)
{
    LD_LOG(Error, General,
           QStringLiteral("ping to %1 #%2 send failed (%3 in a row): %4")
               .arg(displayName(), QString::number(sequenceNumber), QString::number(m_pingTimeoutInARow),
                    shortErrorDescription(error)));
    // A request that could not be sent counts like an unanswered one. The timeout timer is stopped
    // because its firing would add another failure to the count. The send interval is not adjusted
    // here but at a later timeout or reply.
    ++m_pingTimeoutInARow;
    m_pingTimeoutTimer->stop();
    if (m_pingTimeoutInARow >= m_pingTimeoutInARowThreshold) {
        if (DevicePingerDelegate* listener = delegate()) {
            listener->pingerTimedOut(*this, sequenceNumber);
        }
    }
}

void DevicePinger::clientDidReceiveReply()
{
    // Cleared before the interval update, which reads the count and so returns to the normal pace.
    // The reply comes without a sequence number: whichever request it answers, the row of failures
    // ends.
    m_pingTimeoutInARow = 0;
    m_pingTimeoutTimer->stop();
    updateSendPingTimerInterval();
    if (DevicePingerDelegate* listener = delegate()) {
        listener->pingerDidReceiveResponse(*this);
    }
}
