#pragma once

#include "devices/pinger/DevicePingerDelegate.h"
#include "devices/pinger/EchoClient.h"
#include "foundation/config/Preferences.h"
#include "platform/Clock.h"
#include "platform/WeakDelegate.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// Watches whether one network light answers ICMP echo requests and tells its delegate (the light) about replies,
// about too many unanswered requests in a row, and about a failed echo client.
//
// States: created (no client, no timers); starting (start() made a client, nothing is sent until it reports its
// address); running (a request every 2 x pingTimeout, each timed out after pingTimeout on its own, so at most one
// is outstanding while the light answers; after more than "slowDownPingIntervalThreshold" failures in a row, and
// only when that is above the threshold, every 8 x pingTimeout until the next reply); stopped. A failed client
// stops the pinger, which starts again by itself after a pause that doubles with every failure in a row (up to a
// minute), so a transient socket or resolver error never leaves a light unreachable for good; stop() cancels that.
//
// Main thread only. All waits run on the clock the pinger was given.
class DevicePinger final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DevicePinger)

public:
    // Makes the echo client for a host name and an optional socket address.
    using EchoClientFactory =
        std::function<std::unique_ptr<EchoClient>(const QString& hostName, const std::optional<QByteArray>& address)>;

    // The first pause before a failed pinger starts again, and the longest.
    static constexpr std::chrono::milliseconds firstRestartDelay{2000};
    static constexpr std::chrono::milliseconds longestRestartDelay{60000};

    // Reads "pingTimeout" and "pingTimeoutInARowThreshold" as they are; they are checked at every start. The
    // address (socket-address bytes) spares the client resolving the host name. Without a factory the pinger uses
    // IcmpEchoClient. The clock and the preferences' store outlive the pinger.
    DevicePinger(const QString& deviceName, const std::optional<QString>& hostName,
                 const std::optional<QByteArray>& hostAddress, Clock& clock, Preferences preferences,
                 EchoClientFactory echoClientFactory = {}, QObject* parent = nullptr);
    // The name of the light in the log lines, asked for at every line, so that a light renamed while it is pinged
    // is named as it is called now. Asked only from the event loop.
    using DeviceName = std::function<QString()>;
    DevicePinger(DeviceName deviceName, const std::optional<QString>& hostName,
                 const std::optional<QByteArray>& hostAddress, Clock& clock, Preferences preferences,
                 EchoClientFactory echoClientFactory = {}, QObject* parent = nullptr);
    ~DevicePinger() override;

    // Held weakly when the delegate is a QObject (a light is): a delegate that is gone hears nothing.
    DevicePingerDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(DevicePingerDelegate* delegate) { m_delegate.set(delegate); }

    QString deviceName() const { return m_deviceName(); }
    const std::optional<QString>& hostName() const { return m_hostName; }
    const std::optional<QByteArray>& hostAddress() const { return m_hostAddress; }
    using Seconds = std::chrono::duration<double>;

    Seconds pingTimeout() const { return m_pingTimeout; }
    qint64 pingTimeoutInARowThreshold() const { return m_pingTimeoutInARowThreshold; }
    // Requests that timed out or could not be sent since the last reply.
    qint64 pingTimeoutInARow() const { return m_pingTimeoutInARow; }
    // The interval of the running send timer; nothing while none runs.
    std::optional<Seconds> sendPingInterval() const;

    // Does nothing without a host name. Otherwise checks the timeouts, stops, and starts a fresh client; pinging
    // begins when the client reports its address. The count of failures in a row carries over.
    void start();
    // Stops the client, the timers and a pending restart. Safe when stopped.
    void stop();
    // Pings the address (socket-address bytes) from now on: a running pinger starts a fresh client for it at once.
    void setHostAddress(const std::optional<QByteArray>& hostAddress);
    // One request; with "minimizePingPayload" it carries the short payload (see shortPayload()).
    void sendPing();

    // The name alone without an address, else "name (numeric address)".
    QString displayName() const;

    // "%08zd" of the sequence number modulo 1000: eight ASCII digits.
    static QByteArray shortPayload(quint16 sequenceNumber);
    // The numeric host text of socket-address bytes (dotted decimal or the usual IPv6 form), empty for bytes that
    // are not a socket address.
    static QString numericHostString(const QByteArray& address);
    // The resolver's message for a failed lookup with a code; else the failure reason, else the description.
    static QString shortErrorDescription(const EchoClientError& error);

private:
    void startClient();
    void validateTimeouts();
    void startSendPingTimer(Seconds interval);
    void startPingTimeoutTimer(quint16 sequenceNumber);
    void updateSendPingTimerInterval();
    void pingTimeoutTimerFired();
    void scheduleRestart();

    void clientDidStart();
    void clientDidFail(const EchoClientError& error);
    void clientDidSendPacket(quint16 sequenceNumber);
    void clientDidFailToSendPacket(quint16 sequenceNumber, const EchoClientError& error);
    void clientDidReceiveReply();

    DeviceName m_deviceName;
    std::optional<QString> m_hostName;
    std::optional<QByteArray> m_hostAddress;
    EchoClientFactory m_echoClientFactory;
    WeakDelegate<DevicePingerDelegate> m_delegate;

    Clock& m_clock;
    Preferences m_preferences;
    std::unique_ptr<EchoClient> m_client;
    const std::unique_ptr<Timer> m_sendPingTimer;
    Seconds m_sendPingInterval{0.0};
    const std::unique_ptr<Timer> m_pingTimeoutTimer;
    quint16 m_timeoutSequenceNumber = 0;
    const std::unique_ptr<Timer> m_restartTimer;
    std::chrono::milliseconds m_restartDelay = firstRestartDelay;

    Seconds m_pingTimeout;
    qint64 m_pingTimeoutInARowThreshold;
    qint64 m_pingTimeoutInARow = 0;
    // When the last request went out.
    Clock::TimePoint m_lastPingTime;
};
