#pragma once

#include "foundation/config/Preferences.h"

#include <QObject>
#include <QPointer>

class FirmwareUpdateOverlayView;
class ProgressOverlayViewController;
class QWidget;

// The covers of a light row: "Activating Scene…" while the light uploads a script scene, and the notice of an
// important firmware update, which the user can turn off ("disableFirmwareUpdateOverlay"). Showing the notice takes
// the scene progress away. (A light that stops answering needs no cover: the list takes its row away.)
//
// The covers decide the row's controls together: they are enabled only while none is shown, whichever came or went
// last. The notice's own button is not among them, so it stays usable. Main thread only.
class DeviceRowOverlays final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DeviceRowOverlays)

public:
    // The covers lie over the row; the controls are the widget that holds every control of the row.
    DeviceRowOverlays(QWidget& row, QWidget& controls, Preferences preferences);
    ~DeviceRowOverlays() override;

    void showActivatingSceneProgress(bool show);
    void showFirmwareUpdateOverlay(bool show);

    bool isShowingActivatingSceneProgress() const { return m_progressShown; }
    // Null while the notice is not shown.
    FirmwareUpdateOverlayView* firmwareUpdateOverlay() const;
    // Made on first use and kept.
    ProgressOverlayViewController* progressOverlayController() const { return m_progressOverlayController; }

signals:
    // The notice's button was pressed.
    void firmwareUpdateRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshControlsEnabled();

    QWidget& m_row;
    QWidget& m_controls;
    Preferences m_preferences;
    ProgressOverlayViewController* m_progressOverlayController = nullptr;
    QPointer<FirmwareUpdateOverlayView> m_firmwareOverlay;
    bool m_progressShown = false;
};
