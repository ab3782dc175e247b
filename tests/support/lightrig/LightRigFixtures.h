#pragma once

#include "tests/support/RigFixture.h"
#include "tests/support/lightrig/LightRig.h"

// Light objects alone, on the rig's recording manager.
using LightTestFixture = RigFixture<LightRig, LightRig::Managers::none>;
// Device managers the test makes with the rig's makeManager().
using ManagerTestFixture = RigFixture<LightRig, LightRig::Managers::madeByTheTest>;
// The rig's one device manager.
using DeviceManagerFixture = RigFixture<LightRig, LightRig::Managers::one>;
