#pragma once

#include "tests/devices/light/RecordingDeviceManagement.h"
#include "tests/devices/light/TestLight.h"
#include "tests/devices/pinger/FakeEchoClient.h"
#include "tests/support/lightsim/SimulatedLight.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

// The common ground of the light tests: a user-defaults store in a temporary folder, a recording manager, a clock
// that runs a hundred times faster, scripted echo clients for the lights' pingers, and simulated lights on loopback
// addresses with light objects for them.
class LightTestFixture : public testing::Test {
protected:
    static constexpr double clockScale = 0.01;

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
    // Calls the light's tick the way the manager does (send, then poll when nothing was sent) every few
    // milliseconds until the condition holds or the time is up.
    static bool tickUntil(LightDevice& light, const std::function<bool()>& condition,
                          std::chrono::milliseconds timeout = std::chrono::seconds(5));

    static bool waitUntil(const std::function<bool()>& condition,
                          std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Runs the event loop for the time, so that anything that should not happen has the chance to.
    static void settle(std::chrono::milliseconds duration);
    static void setDefault(const QString& key, const QVariant& value);

    RecordingDeviceManagement m_manager;
    // The network the lights' pingers see: silent unless a test says otherwise, so reachability changes only when
    // a test sets it.
    FakeNetwork m_echoNetwork;

private:
    QTemporaryDir m_folder;
    std::vector<std::unique_ptr<SimulatedLight>> m_simulated;
};
