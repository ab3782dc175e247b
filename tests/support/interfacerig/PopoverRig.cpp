/*
 * Ties a popover controller to a recording coordinator and the light rig's manager, and counts the
 * notifications that announce an opening popover. The destructor repeats release(), so the
 * teardown must bear running twice.
 */
#include "tests/support/interfacerig/PopoverRig.h"

#include "platform/NotificationCenter.h"
#include "tests/support/lightrig/LightRig.h"
#include "ui/kit/InterfaceNotifications.h"

PopoverRig::PopoverRig(LightRig& lights)
    : m_notifications(lights.services().notificationCenter),
      m_coordinator(std::make_unique<RecordingCoordinator>(lights.manager())),
      m_controller(std::make_unique<LumidockMainPopoverController>(lights.manager()))
{
    m_observer = m_notifications.addObserver(InterfaceNotifications::willOpenMainPopover, nullptr, nullptr,
                                             [this](const auto&) { ++m_opens; });
    m_controller->setWindowCoordinator(m_coordinator.get());
    lights.manager().addClient(*m_controller);
}

PopoverRig::~PopoverRig()
{
    release();
}

void PopoverRig::release()
{
    m_controller.reset();
    // A popover still open goes after its controller, and before the lights and the manager its rows show.
    LightRig::runDeferredDeletes();
    m_coordinator.reset();
    // Zero means that no observer is registered, which makes a second release() skip the removal.
    // The callback captures this, so it must not stay registered beyond the rig.
    if (m_observer != 0) {
        m_notifications.removeObserver(m_observer);
        m_observer = 0;
    }
}
