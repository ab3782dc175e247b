#pragma once

#include "LightTestFixture.h"

// The light tests' ground (user defaults in a temporary folder, a clock a hundred times faster, simulated lights)
// with an update tick every 0.1 s, so 1 ms on the test clock.
class ManagerTestFixture : public LightTestFixture {
protected:
    void SetUp() override
    {
        LightTestFixture::SetUp();
        setDefault(QStringLiteral("devicesUpdateTimerInterval"), 0.1);
    }
};
