#pragma once

#include "tests/support/services/TestDeviceServices.h"
#include "ui/devicerow/DeviceRowServices.h"

class AlertPresenter;
class SceneArtwork;

// What the program hands a light row, taken from a test's services: its notification centre, preferences and clock,
// the test's alert presenter and, when the test installed the scenes layer, the script scenes' artwork.
inline DeviceRowServices testRowServices(TestDeviceServices& services, AlertPresenter& alerts,
                                         SceneArtwork* sceneArtwork = nullptr)
{
    return DeviceRowServices{services.notificationCenter, services.services.preferences, services.clock, alerts,
                             sceneArtwork};
}
