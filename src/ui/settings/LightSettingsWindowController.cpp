#include "ui/settings/LightSettingsWindowController.h"

#include "devices/light/LightDevice.h"
#include "platform/Clock.h"
#include "ui/devicelist/LightControlOffNotice.h"
#include "ui/devicelist/LumidockMainPopoverController.h"
#include "ui/devicelist/PopoverWindow.h"
#include "ui/kit/AlertPresenter.h"
#include "ui/kit/HandledInput.h"
#include "ui/kit/ModalSession.h"
#include "ui/kit/OptionModifier.h"
#include "ui/kit/ScreenFit.h"
#include "ui/kit/WindowKeys.h"
#include "ui/settings/GeneralDeviceSettingsViewController.h"
#include "ui/settings/LightAwayNotice.h"
#include "ui/settings/SettingsTabViewController.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QPointer>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

constexpr QSize windowSize{540, 620};

} // namespace

LightSettingsWindowController::LightSettingsWindowController(const LightSettingsServices& services, QWidget* parent)
    : QDialog(parent), m_services(services), m_tabs(new SettingsTabViewController(services, this))
{
    // Above other windows while it is open, as the popover it replaces was.
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // What is changed here while the lights are not controlled is dropped once they are again: the window says so.
    layout->addWidget(new LightControlOffNotice(services.interface.deviceManager, this));
    layout->addWidget(new LightAwayNotice(*m_tabs->generalViewController(), this));
    layout->addWidget(m_tabs);
    resize(windowSize);
    ScreenFit::keepInside(*this);
    WindowKeys::closeOnStandardKeys(*this,
                                    [this] { return !m_services.escapeCloses || m_services.escapeCloses(*this); });
    if (services.quitAction != nullptr) {
        addAction(services.quitAction);
    }
}

LightSettingsWindowController::~LightSettingsWindowController()
{
    teardown();
}

void LightSettingsWindowController::openDeviceSettings(const LightSettingsServices& services, LightDevice& device,
                                                       LumidockMainPopoverController* popoverController,
                                                       std::optional<DeviceSettingsTab> tab, bool startFirmwareUpdate)
{
    // The modifiers of the click that opened the window; none when no input opened it (a firmware notification).
    const bool allowForcedFirmwareUpdates = OptionModifier::isHeld(services.input.modifiers());
    const ModalSession::Owned<LightSettingsWindowController> window(new LightSettingsWindowController(services));
    window->m_tabs->configure(device, allowForcedFirmwareUpdates);
    if (tab) {
        window->m_tabs->selectTab(*tab);
    }
    // A popup cannot stay under a modal window: the session closes a shown popover first, and what that lets go of
    // (the popover, its rows, maybe its controller) waits for the window's end. Nothing of it is touched afterwards.
    const ModalSession popoverSession(
        popoverController != nullptr && popoverController->isShown() ? popoverController->popover() : nullptr);
    if (startFirmwareUpdate) {
        const QPointer<GeneralDeviceSettingsViewController> general = window->m_tabs->generalViewController();
        services.interface.clock.singleShot(firmwareUpdateDelay, window.get(), [general] {
            if (general) {
                general->updateFirmware();
            }
        });
    }
    services.interface.alerts.runModal(*window);
    // The light is let go of here, on the asker's stack, however the run ended (one the program's end cut short
    // closed nothing): the program stops its lights only once its event loop, and with it every modal run, has
    // returned, whereas the window's deletion waits for its keys and may come after that.
    window->teardown();
}

bool LightSettingsWindowController::windowShouldClose() const
{
    return m_tabs->windowShouldClose();
}

void LightSettingsWindowController::reject()
{
    // The close button and Escape (when the window's keys let it close) come here; a veto keeps the window open and the
    // close event is ignored.
    if (windowShouldClose()) {
        QDialog::reject();
    }
}

void LightSettingsWindowController::done(int result)
{
    teardown();
    QDialog::done(result);
}

void LightSettingsWindowController::keyPressEvent(QKeyEvent* event)
{
    // A focused button takes Return itself; what reaches the window would go to the dialog's default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    // Escape reaches the window only when the window's keys left it unused (closing now could end the program): the
    // dialog would reject on it all the same.
    if (event->matches(QKeySequence::Cancel)) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void LightSettingsWindowController::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Opened, not shown again by the window system: the focus starts on the tab's first control, not on whatever
    // comes first in the window (the tab strip).
    if (!event->spontaneous()) {
        m_tabs->focusFirstControl();
    }
}

void LightSettingsWindowController::teardown()
{
    if (m_tornDown) {
        return;
    }
    m_tornDown = true;
    GeneralDeviceSettingsViewController* general = m_tabs->generalViewController();
    general->commitName();
    if (LightDevice* light = general->lightDevice()) {
        light->updateAccessoryInfoPollIntervalManagerContext(AccessoryInfoPollIntervalManager::Context::mainTableView);
    }
    m_tabs->clear();
}
