/*
 * Lays two covers over a light row, the scene progress and the firmware notice, and disables the
 * row's controls while either is up. Each show method changes its cover and then has
 * refreshControlsEnabled() work out the state afresh from both. An event filter on the row keeps
 * the notice as large as the row.
 */
#include "ui/devicerow/DeviceRowOverlays.h"

#include "ui/devicerow/FirmwareUpdateOverlayView.h"
#include "ui/progress/ProgressOverlayViewController.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

DeviceRowOverlays::DeviceRowOverlays(QWidget& row, QWidget& controls, Preferences preferences)
    : QObject(&row), m_row(row), m_controls(controls), m_preferences(preferences)
{
    m_row.installEventFilter(this);
}

DeviceRowOverlays::~DeviceRowOverlays() = default;

FirmwareUpdateOverlayView* DeviceRowOverlays::firmwareUpdateOverlay() const
{
    return m_firmwareOverlay;
}

void DeviceRowOverlays::showActivatingSceneProgress(bool show)
{
    if (show && m_progressOverlayController == nullptr) {
        m_progressOverlayController = new ProgressOverlayViewController(this);
        m_progressOverlayController->setTitle(tr("Activating Scene\u2026", "progress view"));
    }
    // Only the step from hidden to shown embeds the view, so a repeated call does not embed it
    // again.
    if (show && !m_progressShown) {
        m_progressOverlayController->embed(&m_row);
    } else if (!show && m_progressOverlayController != nullptr) {
        m_progressOverlayController->removeFromCoveredView();
    }
    m_progressShown = show;
    refreshControlsEnabled();
}

void DeviceRowOverlays::showFirmwareUpdateOverlay(bool show)
{
    if (m_preferences.boolValue(DefaultsKey::disableFirmwareUpdateOverlay)) {
        return;
    }
    if (!show) {
        // Deleting clears the QPointer, which the refresh then reads as no notice; deleting null
        // does nothing.
        delete m_firmwareOverlay.data(); // not a window: a child of the row it covers
        refreshControlsEnabled();
        return;
    }
    showActivatingSceneProgress(false);
    if (!m_firmwareOverlay) {
        m_firmwareOverlay = new FirmwareUpdateOverlayView(&m_row);
        m_firmwareOverlay->label()->setText(
            tr("An important firmware update is available.", "firmware update overlay view"));
        m_firmwareOverlay->button()->setText(tr("Update Firmware\u2026"));
        connect(m_firmwareOverlay->button(), &QPushButton::clicked, this, &DeviceRowOverlays::firmwareUpdateRequested);
    }
    m_firmwareOverlay->setGeometry(m_row.rect());
    m_firmwareOverlay->raise();
    m_firmwareOverlay->show();
    refreshControlsEnabled();
}

void DeviceRowOverlays::refreshControlsEnabled()
{
    // The notice counts as shown for as long as it exists.
    m_controls.setEnabled(!m_progressShown && !m_firmwareOverlay);
}

bool DeviceRowOverlays::eventFilter(QObject* watched, QEvent* event)
{
    // The row's layout knows nothing of the notice: it follows the row's size itself.
    if (watched == &m_row && event->type() == QEvent::Resize && m_firmwareOverlay) {
        // A widget already has its new size when its resize event arrives, so rect() is up to
        // date.
        m_firmwareOverlay->setGeometry(m_row.rect());
    }
    return QObject::eventFilter(watched, event);
}
