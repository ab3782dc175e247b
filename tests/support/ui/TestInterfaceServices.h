#pragma once

#include "tests/support/services/TestDeviceServices.h"
#include "ui/presentation/InterfaceServices.h"

// What the program hands its windows, taken from a test's services: the test's device manager, preferences, clock,
// alert presenter, notification centre and help links.
inline InterfaceServices testInterfaceServices(TestDeviceServices& services, DeviceManager& manager,
                                               AlertPresenter& alerts, HelpLinks& helpLinks)
{
    return InterfaceServices{manager, services.services.preferences, services.clock,
                             alerts,  services.notificationCenter,   helpLinks};
}
