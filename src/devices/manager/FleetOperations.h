#pragma once

#include <QList>

#include <functional>

class LightDevice;
class NotificationCenter;

// The operations on all visible lights at once that the device manager offers: switch them all on or off, switch
// the lit ones off and learn when every upload has ended. Main thread only.
class FleetOperations final {
public:
    FleetOperations() = delete;

    // Switches the lights on, or all off when more than half of them are on, posting "lightsDidSwitch" for each
    // light that changes.
    static void togglePower(const QList<LightDevice*>& lights, NotificationCenter& notificationCenter);
    // True when at most half of the lights are on (also when there are none).
    static bool shouldTurnAllLightsOn(const QList<LightDevice*>& lights);
    // Switches every lit light off and calls the handler once, when every light has finished its upload (or has
    // gone away meanwhile).
    static void turnAllOff(const QList<LightDevice*>& lights, std::function<void()> completionHandler);
};
