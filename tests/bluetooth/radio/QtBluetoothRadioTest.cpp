#include "bluetooth/radio/QtBluetoothRadio.h"

#include "tests/support/timing/EventLoopWait.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

// Build machines have no Bluetooth adapter: the radio must say so and stay quiet, whatever is asked of it.
TEST(QtBluetoothRadio, WithoutAnAdapterItReportsUnsupportedAndStaysQuiet)
{
    QtBluetoothRadio radio;
    QSignalSpy states(&radio, &BluetoothRadio::stateChanged);
    radio.start();
    ASSERT_TRUE(waitUntil([&states] { return !states.isEmpty(); }));
    if (radio.state() == BluetoothRadio::State::poweredOn || radio.state() == BluetoothRadio::State::poweredOff) {
        GTEST_SKIP() << "this machine has a Bluetooth adapter";
    }
    EXPECT_EQ(radio.state(), BluetoothRadio::State::unsupported);

    // Asking for a scan or a session of an unknown peripheral changes nothing and fails nothing.
    QSignalSpy discovered(&radio, &BluetoothRadio::discovered);
    const QUuid unknown = QUuid::createUuid();
    radio.startScan({});
    radio.connectPeripheral(unknown);
    radio.read(unknown, unknown, unknown);
    radio.writeWithResponse(unknown, unknown, unknown, QByteArrayView("x"));
    EXPECT_TRUE(radio.services(unknown).empty());
    // A failed scan is reported once as a state, never retried on its own.
    ASSERT_TRUE(waitUntil([&states] { return states.size() > 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(states.size(), 2);
    EXPECT_EQ(radio.state(), BluetoothRadio::State::unsupported);
    EXPECT_TRUE(discovered.isEmpty());
    radio.stopScan();
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
