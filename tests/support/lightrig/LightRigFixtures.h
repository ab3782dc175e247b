#pragma once

#include "tests/support/lightrig/LightRig.h"

#include <gtest/gtest.h>

// GoogleTest's fixture over a light rig made with each test and released when the test ends, before the members of a
// fixture derived from it go. A derived fixture that keeps windows or clients over the rig's manager lets them go in
// its own TearDown() before it calls this one.
template <LightRig::Managers managers> class LightRigFixture : public testing::Test {
protected:
    void TearDown() override { m_rig.release(); }

    LightRig m_rig{managers};
};

// Light objects alone, on the rig's recording manager.
using LightTestFixture = LightRigFixture<LightRig::Managers::none>;
// Device managers the test makes with the rig's makeManager().
using ManagerTestFixture = LightRigFixture<LightRig::Managers::madeByTheTest>;
// The rig's one device manager.
using DeviceManagerFixture = LightRigFixture<LightRig::Managers::one>;
