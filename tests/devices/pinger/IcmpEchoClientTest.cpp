/*
 * Sends real ICMP echo requests over loopback and checks which signals the client emits, with what
 * sequence numbers and addresses. Spies are attached before start() or sendPing(), and the tests
 * then run the event loop until the expected signal comes. Where a test claims that nothing
 * further arrives, it first provokes a later answer, from a ping or from another client of
 * localhost, so that earlier answers have had their turn. The tests that must open an ICMP socket
 * skip themselves where the process may not. The last two look at how long the notifier of the
 * shared socket lives.
 */
#include "devices/pinger/IcmpEchoClient.h"

#include "devices/pinger/DevicePinger.h"
#include "devices/pinger/IcmpSocket.h"
#include "devices/pinger/SocketAddress.h"
#include "tests/support/timing/EventLoopWait.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QPointer>
#include <QSignalSpy>
#include <QSocketNotifier>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

namespace {
namespace LUMIDOCK_UNITY_ID {

// Upper bound for one wait on the event loop; a wait ends as soon as its signal comes, so a
// passing run does not spend this time.
constexpr int waitMilliseconds = 5000;

// Whether this process may open an ICMP socket of either kind for the family.
bool icmpSocketAvailable(int family)
{
    // The two constants can belong to different enumerations, so both are made int before the
    // conditional picks one. A family other than AF_INET is treated as IPv6.
    const int protocol = family == AF_INET ? int{IPPROTO_ICMP} : int{IPPROTO_ICMPV6};
    // One kind is enough: the first socket that opens is closed again and ends the search. A user
    // may be allowed the datagram kind without being root, while root gets the raw one.
    for (const int type : {SOCK_DGRAM, SOCK_RAW}) {
        const int socket = ::socket(family, type, protocol);
        if (socket >= 0) {
            ::close(socket);
            return true;
        }
    }
    return false;
}

// Binding to ::1 succeeds only if the address is configured on this machine. Opening the socket
// alone would not show that, since the kernel can support IPv6 while the loopback interface has no
// such address.
bool ipv6LoopbackAvailable()
{
    const int socket = ::socket(AF_INET6, SOCK_DGRAM, IPPROTO_UDP);
    if (socket < 0) {
        return false;
    }
    // The zeroed structure leaves the port at 0, so the kernel picks a free one and the probe
    // cannot collide with a port in use.
    sockaddr_in6 loopback{};
    loopback.sin6_family = AF_INET6;
    loopback.sin6_addr = in6addr_loopback;
    const bool bound = ::bind(socket, reinterpret_cast<const sockaddr*>(&loopback), sizeof(loopback)) == 0;
    ::close(socket);
    return bound;
}

// This has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper
// function it would end the helper and let the test run on.
#define SKIP_WITHOUT_ICMP(family)                                                                                      \
    if (!icmpSocketAvailable(family)) {                                                                                \
        GTEST_SKIP() << "no ICMP socket can be opened: not root (no raw socket) and net.ipv4.ping_group_range "        \
                        "excludes this user's groups (no datagram socket)";                                            \
    }

QByteArray address(const char* text)
{
    return SocketAddress::fromHostAddress(QHostAddress(QString::fromLatin1(text)));
}

// The kind the test run expects, when it says (the private-namespace run expects the datagram socket).
// Sends a ping and waits for its own reply. The kernel answers echo requests over loopback in order, so any answer
// to an earlier request, to this client or to another, has been read by then.
void pingAndHearBack(IcmpEchoClient& client)
{
    // The spy is in place before the request goes out, so the reply cannot slip by. The number is
    // read before sendPing(), which advances it.
    QSignalSpy replies(&client, &EchoClient::didReceiveReply);
    const quint16 sequenceNumber = client.nextSequenceNumber();
    client.sendPing(std::nullopt);
    // The reply is looked up by its number and not by a count, because replies to earlier requests
    // may still come in first and would satisfy a count too soon.
    EXPECT_TRUE(waitUntil([&] {
        return std::any_of(replies.cbegin(), replies.cend(), [&](const QList<QVariant>& reply) {
            return reply.at(0).value<quint16>() == sequenceNumber;
        });
    })) << "no reply #"
        << sequenceNumber;
}

// A fresh client of localhost resolves the name and, where it may open its socket, hears its own reply. Lookups of
// one name run one after another, so by then the answers of earlier lookups of localhost have been delivered, as
// have the replies to earlier requests.
void hearFromAnotherClientOfLocalhost()
{
    IcmpEchoClient other(QStringLiteral("localhost"), std::nullopt);
    QSignalSpy started(&other, &EchoClient::didStart);
    QSignalSpy failed(&other, &EchoClient::didFail);
    other.start();
    // Either signal ends the wait, since a client that may not open a socket has still finished
    // its lookup when it fails. A timeout here leaves only this helper; the calling test records
    // the failure and goes on.
    ASSERT_TRUE(waitUntil([&] { return !started.isEmpty() || !failed.isEmpty(); }));
    if (!started.isEmpty()) {
        pingAndHearBack(other);
    }
}

// An unset variable, or a value other than these two, gives no expectation, and the caller then
// leaves the socket kind unchecked.
std::optional<IcmpEchoClient::SocketKind> expectedSocketKind()
{
    const QByteArray expected = qgetenv("LUMIDOCK_EXPECT_ICMP_SOCKET");
    if (expected == "datagram") {
        return IcmpEchoClient::SocketKind::datagram;
    }
    if (expected == "raw") {
        return IcmpEchoClient::SocketKind::raw;
    }
    return std::nullopt;
}

// One host to ping. Without hostAddress the client must look hostName up; with it, the given
// address has to be the one reported. The family decides which socket and loopback checks come
// before the test.
struct TargetCase {
    const char* name;
    const char* hostName;
    std::optional<QByteArray> hostAddress;
    QByteArray expectedAddress;
    int family;
};

class IcmpEchoClientTargetTest : public ::testing::TestWithParam<TargetCase> {};

TEST_P(IcmpEchoClientTargetTest, RepliesArriveAndSequenceNumbersAdvance)
{
    const TargetCase& c = GetParam();
    SKIP_WITHOUT_ICMP(c.family);
    if (c.family == AF_INET6 && !ipv6LoopbackAvailable()) {
        GTEST_SKIP() << "no IPv6 loopback address here";
    }
    // The spies are connected before start(), so a signal emitted too early, inside start(), would
    // be counted as well.
    IcmpEchoClient client(QString::fromLatin1(c.hostName), c.hostAddress);
    QSignalSpy started(&client, &EchoClient::didStart);
    QSignalSpy failed(&client, &EchoClient::didFail);
    QSignalSpy sent(&client, &EchoClient::didSendPacket);
    QSignalSpy sendFailed(&client, &EchoClient::didFailToSendPacket);
    QSignalSpy replies(&client, &EchoClient::didReceiveReply);

    client.start();
    EXPECT_EQ(started.count(), 0) << "reported from the event loop, not inside start()";
    ASSERT_TRUE(started.wait(waitMilliseconds));
    ASSERT_EQ(failed.count(), 0);
    EXPECT_EQ(started.at(0).at(0).toByteArray(), c.expectedAddress);
    if (const auto kind = expectedSocketKind()) {
        EXPECT_EQ(client.socketKind(), *kind);
    }

    // No payload, a short one of eight bytes, and one of 1000 bytes.
    const std::vector<std::optional<QByteArray>> payloads = {std::nullopt, QByteArrayLiteral("00000042"),
                                                             QByteArray(1000, 'x')};
    // The index doubles as the expected sequence number: a fresh client begins at 0, and each
    // sendPing() moves it on by one, so the third payload goes out as number 2.
    for (quint16 sequenceNumber = 0; sequenceNumber < payloads.size(); ++sequenceNumber) {
        EXPECT_EQ(client.nextSequenceNumber(), sequenceNumber);
        client.sendPing(payloads[sequenceNumber]);
        EXPECT_EQ(client.nextSequenceNumber(), sequenceNumber + 1);
        // The streamed text is evaluated only when the assertion fails, and then there is at least
        // one entry, so at(0) is within range.
        ASSERT_EQ(sendFailed.count(), 0) << qvariant_cast<EchoClientError>(sendFailed.at(0).at(1))
                                                .localizedFailureReason.value_or(QString())
                                                .toStdString();
        // The event loop has not run since sendPing(), so this holds only if didSendPacket is
        // emitted inside the call.
        ASSERT_EQ(sent.count(), sequenceNumber + 1);
        EXPECT_EQ(sent.last().at(0).value<quint16>(), sequenceNumber);
        // QSignalSpy::wait() sees only signals emitted after it begins, so the count is looked at
        // first; a reply already recorded would otherwise be waited for in vain.
        ASSERT_TRUE(replies.count() > sequenceNumber || replies.wait(waitMilliseconds))
            << "no reply #" << sequenceNumber;
        EXPECT_EQ(replies.last().at(0).value<quint16>(), sequenceNumber);
    }
    // Each request is answered once.
    pingAndHearBack(client);
    // Three payloads and the closing ping make four. A duplicate answer to one of the first three
    // would have been read before the closing reply and would raise the count.
    EXPECT_EQ(replies.count(), static_cast<int>(payloads.size()) + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, IcmpEchoClientTargetTest,
    ::testing::Values(TargetCase{"resolvedLocalhost", "localhost", std::nullopt, address("127.0.0.1"), AF_INET},
                      TargetCase{"givenAddress", "light9.local", address("127.0.0.9"), address("127.0.0.9"), AF_INET},
                      TargetCase{"ipv6Loopback", "light6.local", address("::1"), address("::1"), AF_INET6}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IcmpEchoClientTest, TwoClientsToOneHostHearOnlyTheirOwnReplies)
{
    SKIP_WITHOUT_ICMP(AF_INET);
    IcmpEchoClient first(QStringLiteral("light2.local"), address("127.0.0.2"));
    IcmpEchoClient second(QStringLiteral("light2.local"), address("127.0.0.2"));
    QSignalSpy firstStarted(&first, &EchoClient::didStart);
    QSignalSpy secondStarted(&second, &EchoClient::didStart);
    QSignalSpy firstReplies(&first, &EchoClient::didReceiveReply);
    QSignalSpy secondReplies(&second, &EchoClient::didReceiveReply);
    first.start();
    second.start();
    ASSERT_TRUE(firstStarted.wait(waitMilliseconds));
    // The second client may have started while the first was being waited for, and wait() would
    // miss that, so its count is checked first.
    ASSERT_TRUE(secondStarted.count() == 1 || secondStarted.wait(waitMilliseconds));
    // One socket serves both: their replies are told apart by the sequence numbers it gave their requests.
    EXPECT_EQ(first.identifier(), second.identifier());

    first.sendPing(std::nullopt);
    first.sendPing(std::nullopt);
    second.sendPing(std::nullopt);
    // The replies are waited for by number per client: two for the first and one for the second,
    // matching the requests sent.
    ASSERT_TRUE(waitUntil([&] { return firstReplies.count() == 2 && secondReplies.count() == 1; }));
    pingAndHearBack(first);
    pingAndHearBack(second);
    // Two requests plus the closing ping make three, and one plus one makes two. A reply handed to
    // the wrong client, or to both, would show up here as a higher count.
    EXPECT_EQ(firstReplies.count(), 3);
    EXPECT_EQ(secondReplies.count(), 2);
}

TEST(IcmpEchoClientTest, HostThatCannotBeResolvedFailsWithTheLookupError)
{
    // The .invalid domain is reserved and has no hosts, so the lookup is bound to fail.
    IcmpEchoClient client(QStringLiteral("no-such-light.invalid"), std::nullopt);
    QSignalSpy started(&client, &EchoClient::didStart);
    QSignalSpy failed(&client, &EchoClient::didFail);
    client.start();

    // This wait is longer than the usual one because a resolver may retry for several seconds
    // before it gives up.
    ASSERT_TRUE(failed.wait(15000));
    const auto error = qvariant_cast<EchoClientError>(failed.at(0).at(0));
    EXPECT_EQ(error.domain, EchoClientError::Domain::hostLookup);
    EXPECT_FALSE(DevicePinger::shortErrorDescription(error).isEmpty());
    EXPECT_EQ(started.count(), 0);
}

TEST(IcmpEchoClientTest, AddressThatIsNoSocketAddressFails)
{
    // No bytes, two bytes, and 64 bytes of 0x7f: nothing, less than an IPv4 socket address of 16
    // bytes, and more than an IPv6 one of 28.
    for (const QByteArray& bytes : {QByteArray(), QByteArrayLiteral("\x02\x00"), QByteArray(64, '\x7f')}) {
        IcmpEchoClient client(QStringLiteral("light.local"), bytes);
        QSignalSpy failed(&client, &EchoClient::didFail);
        client.start();
        ASSERT_TRUE(failed.wait(waitMilliseconds)) << bytes.toHex().constData();
        // The address was given, so the failure must be reported as a system error and not as a
        // failed lookup.
        EXPECT_EQ(qvariant_cast<EchoClientError>(failed.at(0).at(0)).domain, EchoClientError::Domain::system);
    }
}

TEST(IcmpEchoClientTest, StoppedClientReportsNothing)
{
    SKIP_WITHOUT_ICMP(AF_INET);
    struct Case {
        const char* name;
        bool startFirst;
    };
    // The first case stops the client before the event loop has run, with its start still to be
    // reported. The second stops it after a request went out, before the reply has been read.
    for (const Case c : {Case{"beforeStarted", false}, Case{"afterStarted", true}}) {
        IcmpEchoClient client(QStringLiteral("localhost"), std::nullopt);
        QSignalSpy started(&client, &EchoClient::didStart);
        QSignalSpy anyReport(&client, &EchoClient::didReceiveReply);
        QSignalSpy sent(&client, &EchoClient::didSendPacket);
        client.start();
        if (c.startFirst) {
            ASSERT_TRUE(started.wait(waitMilliseconds));
            client.sendPing(std::nullopt);
            ASSERT_EQ(sent.count(), 1);
        }
        client.stop();
        // A ping after stop() must be ignored, so sent stays at 0 in the first case and at 1 in
        // the second.
        client.sendPing(std::nullopt);
        // Runs the event loop long enough for a late start or reply of the stopped client to
        // arrive. Without this the zero counts below would prove nothing.
        hearFromAnotherClientOfLocalhost();
        EXPECT_EQ(started.count(), c.startFirst ? 1 : 0) << c.name;
        EXPECT_EQ(anyReport.count(), 0) << c.name;
        EXPECT_EQ(sent.count(), c.startFirst ? 1 : 0) << c.name;
    }
}

TEST(IcmpEchoClientTest, ClientDestroyedWhileResolvingLeavesNothingBehind)
{
    // The lookup finishes after its client is gone; under the sanitizers this also checks that nothing leaks.
    for (int index = 0; index < 3; ++index) {
        // The client is destroyed at the end of each round, before the event loop has run, so the
        // result of its lookup finds no receiver.
        auto client = std::make_unique<IcmpEchoClient>(QStringLiteral("localhost"), std::nullopt);
        client->start();
    }
    hearFromAnotherClientOfLocalhost();
}

// The notifier of the thread's socket of the family, while something else holds the socket.
QPointer<QSocketNotifier> sharedSocketNotifier(int family)
{
    int error = 0;
    const std::shared_ptr<IcmpSocket> socket = IcmpSocket::shared(family, error);
    // The local reference to the socket is dropped on return, so this call does not prolong its
    // life. The QPointer turns null once the notifier is deleted, which is what the callers test
    // for.
    return socket ? socket->findChild<QSocketNotifier*>() : nullptr;
}

TEST(IcmpSocketTest, SocketLetGoOutsideItsSignalTakesItsNotifierAtOnce)
{
    SKIP_WITHOUT_ICMP(AF_INET);
    // As at the program's end, after the event loop has ended: no later deletion would come.
    int error = 0;
    std::shared_ptr<IcmpSocket> socket = IcmpSocket::shared(AF_INET, error);
    ASSERT_TRUE(socket) << error;
    const QPointer<QSocketNotifier> notifier = socket->findChild<QSocketNotifier*>();
    ASSERT_TRUE(notifier);
    // This drops the reference the test holds. No event is processed between here and the check,
    // so a notifier left to deleteLater() would still be there.
    socket.reset();
    EXPECT_TRUE(notifier.isNull());
}

TEST(IcmpSocketTest, LastClientLetGoInItsReplyHandlerTakesTheNotifierAfterItsSignal)
{
    SKIP_WITHOUT_ICMP(AF_INET);
    auto client = std::make_unique<IcmpEchoClient>(QStringLiteral("light3.local"), address("127.0.0.3"));
    QSignalSpy started(client.get(), &EchoClient::didStart);
    client->start();
    ASSERT_TRUE(started.wait(waitMilliseconds));
    const QPointer<QSocketNotifier> notifier = sharedSocketNotifier(AF_INET);
    // Without this check a notifier that was never found would also be null at the end, and the
    // test would pass for the wrong reason.
    ASSERT_TRUE(notifier);
    // The client, and with it the socket, ends inside the notifier's signal that delivered the reply.
    QObject::connect(client.get(), &EchoClient::didReceiveReply, [&client] { client.reset(); });
    client->sendPing(std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return client == nullptr; }));
    // An object must not be deleted while its own signal is running, so the notifier's deletion is
    // posted. Sending the deferred deletions by hand carries it out here, without depending on the
    // event loop's nesting level.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(notifier.isNull());
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
