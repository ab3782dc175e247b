#pragma once

#include "app/AppDelegate.h"
#include "tests/support/TestDefaultsStore.h"
#include "tests/support/netns/LightNetwork.h"

#include <gtest/gtest.h>

// The cases that run beside the private avahi-daemon of tests/support/netns/with-private-avahi.sh: simulated lights
// on its loopback network, and the program's default preferences in a store of the case's own. Elsewhere they skip.
class PrivateDaemonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet("LUMIDOCK_PRIVATE_AVAHI")) {
            GTEST_SKIP() << "needs a private avahi-daemon: run as root through "
                            "tests/support/netns/with-private-avahi.sh (CTest: test_end_to_end_private_daemon_*)";
        }
        AppDelegate::registerDefaultPreferences(m_defaults.store());
    }

    LightNetwork m_network;
    TestDefaultsStore m_defaults;
};
