#pragma once

#include "securechannel/websocket/WebSocketDeviceConnection.h"
#include "securechannel/websocket/WebSocketTLSSessionDelegate.h"
#include "tests/support/TestDefaultsStore.h"
#include "tests/support/lightsim/SecureLightCredentials.h"
#include "tests/support/lightsim/SimulatedLight.h"
#include "tests/support/timing/EventLoopWait.h"
#include "tests/support/timing/ManualClock.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

// A secure simulated light on a loopback address whose server identity comes from a test authority in a temporary
// data folder, user defaults over a temporary file, and the means to talk to the light through the application's
// secure channel. The light's traffic runs on the event loop in real time; the channel's timers (request timeouts,
// pings) run on a manual clock that the test advances. Everything a test leaves open is closed and waited for in
// TearDown().
class SecureLightFixture : public testing::Test {
protected:
    static const QString folderName;

    void SetUp() override;
    void TearDown() override;

    // A server identity from the authority of the given data folder.
    static SecureLightCredentials credentialsFrom(const QString& dataFolder);

    // Starts the light's secure endpoint on `address` with the credentials.
    void listenSecure(const SecureLightCredentials& credentials, const QHostAddress& address = lightAddress());
    static QHostAddress lightAddress();

    // The TLS side of a client of the authority in `dataFolder`.
    static std::unique_ptr<WebSocketTLSSessionDelegate> makeTlsDelegate(const QString& dataFolder);

    // A connection to `url` (the light's secure URL by default) over the test authority; connected at once.
    std::unique_ptr<WebSocketDeviceConnection> makeConnection(const std::optional<QUrl>& url = std::nullopt);

    struct Outcome final {
        int completions = 0;
        bool sent = false;
        std::optional<QByteArray> body;
        std::optional<HttpResponse> response;
        std::optional<TransportError> error;
    };

    // Sends one request through the connection and records how it ends.
    std::shared_ptr<Outcome> send(WebSocketDeviceConnection& connection, RequestMethod method,
                                  const QString& pathAndQuery, const std::optional<QByteArray>& body = std::nullopt);

    // Sends and waits for the completion; fails the test when none comes.
    Outcome exchange(WebSocketDeviceConnection& connection, RequestMethod method, const QString& pathAndQuery,
                     const std::optional<QByteArray>& body = std::nullopt);

    // Waits until the light has a client on its secure endpoint.
    bool waitForClient() const;

    ManualClock m_clock;
    TestDefaultsStore m_defaults;
    QTemporaryDir m_dataFolder;
    SimulatedLight m_light{*SimulatedProduct::named(QStringLiteral("Vantor Vell Rix")), QStringLiteral("SIM214-23")};
    std::unique_ptr<WebSocketDeviceConnection> m_connection;
    QList<std::pair<RequestUrl, std::optional<QByteArray>>> m_notifications;
};
