#pragma once

#include "tests/devices/light/RecordingDeviceManagement.h"
#include "tests/devices/light/TestLight.h"
#include "tests/devices/pinger/FakeEchoClient.h"
#include "tests/support/lightsim/SimulatedLight.h"
#include "tests/support/services/TestDeviceServices.h"
#include "tests/support/timing/ClockedWait.h"
#include "tests/support/timing/EventLoopWait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

// The common ground of the light tests: a recording manager over test services (a manual clock, a user-defaults
// store in a temporary folder), scripted echo clients for the lights' pingers, and simulated lights on loopback
// addresses with light objects for them. The simulated lights answer on the event loop in real time; the lights'
// timers, their HTTP timeouts included, and the simulated lights' scripted stalls run on the manual clock.
class LightTestFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A simulated light of the product (name or class) listening on a free port of the address.
    SimulatedLight& simulate(const QString& product, const QString& serialNumber,
                             const QString& address = QStringLiteral("127.0.0.1"));
    // The resolved "_vlb._tcp." service of the simulated light.
    static NetService serviceFor(const SimulatedLight& light, const QString& name);
    std::unique_ptr<TestLight> makeLight(const SimulatedLight& light, const QString& name,
                                         TestLight::Capabilities capabilities = {});
    // Makes the light reachable and waits until its initialisation chain has ended.
    void bringUp(TestLight& light);
    // Calls the light's tick the way the manager does (send, then poll when nothing was sent) at every step of the
    // clock until the condition holds.
    bool tickUntil(LightDevice& light, const std::function<bool()>& condition,
                   std::chrono::milliseconds step = std::chrono::milliseconds(200));

    // Runs the event loop while the clock crosses the span, so that anything that should not happen has the chance
    // to.
    void settle(std::chrono::milliseconds span) { advanceFor(m_services.clock, span); }
    // The same once the light's HTTP requests in flight are answered, as a light answers long before any timer of
    // its falls due.
    void settleAfterReplies(const LightDevice& light, std::chrono::milliseconds span);
    // Runs the event loop, the clock moving a tenth of a second at every look, until the condition holds or the
    // real-time limit passes.
    bool advanceUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds limit = std::chrono::seconds(20))
    {
        return ::advanceUntil(m_services.clock, condition, std::chrono::milliseconds(100), limit);
    }
    void setDefault(const QString& key, const QVariant& value);
    // The clock's times at which the simulated light receives the requests to the path from now on.
    std::shared_ptr<std::vector<Clock::TimePoint>> recordArrivals(SimulatedLight& light, const QByteArray& method,
                                                                  const QString& path);

    TestDeviceServices m_services;
    RecordingDeviceManagement m_manager{m_services.services};
    // The network the lights' pingers see: silent unless a test says otherwise, so reachability changes only when
    // a test sets it.
    FakeNetwork m_echoNetwork;

private:
    std::vector<std::unique_ptr<SimulatedLight>> m_simulated;
};
