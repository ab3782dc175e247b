#pragma once

#include "tests/support/interfacerig/RecordingCoordinator.h"
#include "ui/devicelist/LumidockMainPopoverController.h"

#include <QRect>

#include <memory>

class LightRig;
class NotificationCenter;

// Where the tests' status item sits: at the top right of the screen.
inline const PopoverAnchor atTheTopRight{QRect(900, 0, 22, 22)};

// The status item's popover controller over a light rig's one manager, as the application keeps it: with a
// coordinator that records what the popover tells it, and registered as the manager's client. Made after the light
// rig and released before it.
class PopoverRig final {
public:
    explicit PopoverRig(LightRig& lights);
    ~PopoverRig();

    LumidockMainPopoverController& controller() { return *m_controller; }
    RecordingCoordinator& coordinator() { return *m_coordinator; }
    // The posts of InterfaceNotifications::willOpenMainPopover so far.
    int opens() const { return m_opens; }

    // Lets the controller, with its popover, and then its coordinator go.
    void release();

private:
    NotificationCenter& m_notifications;
    int m_opens = 0;
    int m_observer = 0;
    std::unique_ptr<RecordingCoordinator> m_coordinator;
    std::unique_ptr<LumidockMainPopoverController> m_controller;
};
