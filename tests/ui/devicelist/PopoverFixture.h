#pragma once

#include "tests/support/lightrig/LightRigFixtures.h"
#include "ui/devicelist/LumidockMainPopoverController.h"
#include "ui/devicelist/LumidockWindowController.h"
#include "ui/devicelist/LumidockWindowCoordinator.h"
#include "ui/kit/InterfaceNotifications.h"

#include <memory>
#include <vector>

// Where the tests' status item sits: at the top right of the screen.
inline const PopoverAnchor atTheTopRight{QRect(900, 0, 22, 22)};

// A coordinator that makes main windows as the application does and records what the popover tells it.
class RecordingCoordinator final : public LumidockWindowCoordinator {
public:
    explicit RecordingCoordinator(DeviceManager& manager) : m_manager(manager) {}

    std::unique_ptr<LumidockWindowController> makeMainWindowController() override
    {
        ++made;
        return makesWindows ? std::make_unique<LumidockWindowController>(m_manager) : nullptr;
    }
    void mainWindowControllerDidOpen(std::unique_ptr<LumidockWindowController> controller) override
    {
        opened = std::move(controller);
    }
    void popoverDidClose(PopoverCloseReason reason) override { closes.push_back(reason); }

    bool makesWindows = true;
    int made = 0;
    std::unique_ptr<LumidockWindowController> opened;
    std::vector<PopoverCloseReason> closes;

private:
    DeviceManager& m_manager;
};

// The status item's popover controller over the fixture's manager, as the application keeps it: with a coordinator
// and registered as the manager's client.
class PopoverFixture : public DeviceManagerFixture {
protected:
    void SetUp() override
    {
        DeviceManagerFixture::SetUp();
        m_coordinator = std::make_unique<RecordingCoordinator>(m_rig.manager());
        m_popover = std::make_unique<LumidockMainPopoverController>(m_rig.manager());
        m_popover->setWindowCoordinator(m_coordinator.get());
        m_rig.manager().addClient(*m_popover);
    }

    void TearDown() override
    {
        m_popover.reset();
        m_coordinator.reset();
        DeviceManagerFixture::TearDown();
    }

    // The posts of InterfaceNotifications::willOpenMainPopover so far.
    int opens() const { return m_opens; }

    std::unique_ptr<RecordingCoordinator> m_coordinator;
    std::unique_ptr<LumidockMainPopoverController> m_popover;

private:
    int m_opens = 0;
    int m_observer = m_rig.services().notificationCenter.addObserver(
        InterfaceNotifications::willOpenMainPopover, nullptr, nullptr, [this](const auto&) { ++m_opens; });
};
