#include "securechannel/websocket/Socketra.h"
#include "securechannel/websocket/WebSocketConnectionDelegate.h"
#include "securechannel/websocket/WebSocketTLSSessionDelegate.h"
#include "tests/securechannel/websocket/SecureLightFixture.h"
#include "tests/support/lightsim/SecureLightEndpoint.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QStringList>

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;

// Writes down every report as a short line: "connect", "error", "disconnect 1000", "pong", "text ...", "data 3".
class RecordingDelegate final : public WebSocketConnectionDelegate {
public:
    QStringList events;

    void webSocketDidConnect(Socketra&) override { events.append(QStringLiteral("connect")); }
    void webSocketDidDisconnect(Socketra&, int closeCode) override
    {
        events.append(QStringLiteral("disconnect %1").arg(closeCode));
    }
    void webSocketDidReceiveError(Socketra&, const TransportError&) override { events.append(QStringLiteral("error")); }
    void webSocketDidReceivePong(Socketra&) override { events.append(QStringLiteral("pong")); }
    void webSocketDidReceiveMessage(Socketra&, const QString& string) override
    {
        events.append(QStringLiteral("text ") + string);
    }
    void webSocketDidReceiveMessage(Socketra&, const QByteArray& data) override
    {
        events.append(QStringLiteral("data %1").arg(data.size()));
    }
};

class SocketraTest : public SecureLightFixture {
protected:
    // A client of the light's secure endpoint over the test authority, reporting to m_events.
    std::unique_ptr<Socketra> makeClient()
    {
        m_tls = makeTlsDelegate(m_dataFolder.path());
        auto client = std::make_unique<Socketra>(m_light.secureEndpoint()->url(), m_tls.get(), m_clock, false);
        client->setDelegate(&m_events);
        return client;
    }

    // A client whose connection is open: a request has gone to the light and its reply has come back.
    std::unique_ptr<Socketra> openClient()
    {
        m_events.events.clear();
        auto client = makeClient();
        client->connect();
        client->sendString(request);
        EXPECT_TRUE(waitUntil([this] { return m_events.events.size() == 2; }));
        EXPECT_TRUE(m_events.events.last().startsWith(QStringLiteral("text {")));
        m_events.events.clear();
        return client;
    }

    static const QString request;

    std::unique_ptr<WebSocketTLSSessionDelegate> m_tls;
    RecordingDelegate m_events;
};

const QString SocketraTest::request = QStringLiteral(R"({"jsonrpc":"2.0","id":"s1","method":"get.velbrin.lights"})");

TEST_F(SocketraTest, ConnectingTwiceOpensOneConnection)
{
    listenSecure(credentialsFrom(m_dataFolder.path()));
    QSignalSpy accepted(m_light.secureEndpoint(), &SecureLightEndpoint::clientConnected);
    const auto client = makeClient();
    client->connect();
    client->connect();
    EXPECT_EQ(m_events.events, QStringList{QStringLiteral("connect")});
    ASSERT_TRUE(waitForClient());
    // A second connection would have been opened with the first, so it is in by the time a request over the first
    // has made its way there and back.
    client->sendString(request);
    ASSERT_TRUE(waitUntil([this] { return m_events.events.size() >= 2; }));
    EXPECT_EQ(accepted.count(), 1);
    ASSERT_EQ(m_events.events.size(), 2);
    EXPECT_EQ(m_events.events.first(), QStringLiteral("connect"));
    EXPECT_TRUE(m_events.events.last().startsWith(QStringLiteral("text {")));
}

TEST_F(SocketraTest, DisconnectingWithoutConnectionReportsNothing)
{
    listenSecure(credentialsFrom(m_dataFolder.path()));
    const auto client = makeClient();
    client->disconnect(Socketra::normalClosure);
    // A report would be queued: run what is queued.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(m_events.events.isEmpty());
}

// The disconnection is reported once, after the call; a message already on its way is not reported, and nothing
// sent afterwards leaves the client. (Qt closes the TCP connection right after its close frame, so with the light's
// message unread the light may see a reset rather than that frame.)
TEST_F(SocketraTest, DisconnectionIsReportedOnceAndEndsTheTraffic)
{
    listenSecure(credentialsFrom(m_dataFolder.path()));
    const auto client = openClient();
    m_light.clearRequests();
    m_light.secureEndpoint()->sendText(R"({"jsonrpc":"2.0","method":"notification.velbrin.lights"})");
    client->disconnect(Socketra::normalClosure);
    EXPECT_TRUE(m_events.events.isEmpty());
    client->sendString(request);
    // The light reads the close frame after anything sent before it.
    ASSERT_TRUE(waitUntil([this] { return m_light.secureEndpoint()->closings().size() == 1; }));
    ASSERT_TRUE(waitUntil([this] { return !m_events.events.isEmpty(); }));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(m_events.events, QStringList{QStringLiteral("disconnect 1000")});
    EXPECT_TRUE(m_light.requests().isEmpty());
}

// Codes reserved for reporting what happened locally (1006 above all) are reported, but never sent in a close frame:
// the connection is dropped instead.
TEST_F(SocketraTest, ReservedCloseCodesAreReportedButNeverSent)
{
    listenSecure(credentialsFrom(m_dataFolder.path()));
    const int codes[] = {Socketra::abnormalClosure, 1005, 1015};
    for (const int code : codes) {
        SCOPED_TRACE(code);
        const qsizetype closingsBefore = m_light.secureEndpoint()->closings().size();
        const auto client = openClient();
        client->disconnect(code);
        ASSERT_TRUE(waitUntil([&] { return m_light.secureEndpoint()->closings().size() > closingsBefore; }));
        EXPECT_EQ(m_light.secureEndpoint()->closings().last(), std::nullopt);
        ASSERT_TRUE(waitUntil([this] { return !m_events.events.isEmpty(); }));
        EXPECT_EQ(m_events.events, QStringList{QStringLiteral("disconnect %1").arg(code)});
    }
}

// A handshake the client refuses is reported as the connection, then the error, then a disconnection with 1006;
// frames sent meanwhile never reach the peer.
TEST_F(SocketraTest, RefusedHandshakeReportsErrorThenAbnormalClosure)
{
    const QTemporaryDir otherAuthority;
    listenSecure(credentialsFrom(otherAuthority.path()));
    const auto client = makeClient();
    client->connect();
    client->sendString(request);
    ASSERT_TRUE(waitUntil([this] { return m_events.events.size() == 3; }));
    EXPECT_EQ(m_events.events, (QStringList{QStringLiteral("connect"), QStringLiteral("error"),
                                            QStringLiteral("disconnect %1").arg(Socketra::abnormalClosure)}));
    EXPECT_FALSE(client->isConnected());
    EXPECT_TRUE(waitUntil([this] { return m_light.secureEndpoint()->clientCount() == 0; }));
    EXPECT_TRUE(m_light.requests().isEmpty());
}

TEST_F(SocketraTest, PingsUntilDisconnected)
{
    listenSecure(credentialsFrom(m_dataFolder.path()));
    const auto client = makeClient();
    client->connect();
    ASSERT_TRUE(waitForClient());
    client->ping(30s);
    m_clock.advance(29999ms);
    for (const qsizetype pongs : {1, 2}) {
        m_clock.advance(pongs == 1 ? 1ms : 30s);
        ASSERT_TRUE(waitUntil([&] { return m_events.events.count(QStringLiteral("pong")) == pongs; }));
    }
    client->disconnect(Socketra::normalClosure);
    m_clock.advance(5min);
    ASSERT_TRUE(waitUntil([this] { return m_events.events.contains(QStringLiteral("disconnect 1000")); }));
    const QStringList afterDisconnection =
        m_events.events.mid(m_events.events.indexOf(QStringLiteral("disconnect 1000")));
    EXPECT_EQ(afterDisconnection, QStringList{QStringLiteral("disconnect 1000")});
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
