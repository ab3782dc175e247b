/*
 * Makes main window controllers on request and keeps what the popover reports back, for tests to
 * read from public fields.
 */
#pragma once

#include "ui/devicelist/LumidockWindowController.h"
#include "ui/devicelist/LumidockWindowCoordinator.h"

#include <memory>
#include <vector>

class DeviceManager;

// A coordinator that makes main windows as the application does and records what the popover tells it.
class RecordingCoordinator final : public LumidockWindowCoordinator {
public:
    explicit RecordingCoordinator(DeviceManager& manager) : m_manager(manager) {}

    std::unique_ptr<LumidockWindowController> makeMainWindowController() override
    {
        // Counted before the choice below, so a request answered with null counts too.
        ++made;
        return makesWindows ? std::make_unique<LumidockWindowController>(m_manager) : nullptr;
    }
    void mainWindowControllerDidOpen(std::unique_ptr<LumidockWindowController> controller) override
    {
        // Takes ownership; a controller kept from an earlier opening is destroyed here.
        opened = std::move(controller);
    }
    void popoverDidClose(PopoverCloseReason reason) override { closes.push_back(reason); }

    bool makesWindows = true;
    int made = 0;
    std::unique_ptr<LumidockWindowController> opened;
    std::vector<PopoverCloseReason> closes;

private:
    // Borrowed, and handed to each window controller made, so the manager must outlive this
    // coordinator.
    DeviceManager& m_manager;
};
