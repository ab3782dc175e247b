#pragma once

#include "devices/manager/DeviceManagerClient.h"

#include <QObject>
#include <QRect>

#include <memory>

class DeviceManager;
class LumidockViewController;
class QWidget;

// The main window: the list of lights in a window of its own, made by the application when the popover is detached
// (or when the desktop has no tray to put the status item in). It registers itself with the manager as a client that
// needs the lights polled while the window shows, and says when the user closes it.
//
// Main thread only.
class LumidockWindowController final : public QObject, public DeviceManagerClient {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LumidockWindowController)

public:
    // The manager outlives the controller.
    explicit LumidockWindowController(DeviceManager& manager, QObject* parent = nullptr);
    ~LumidockWindowController() override;

    QWidget* window() const { return m_window.get(); }
    LumidockViewController* contentViewController() const { return m_content; }

    // Shows the window in front, activated.
    void showWindow();

    // The frame that fits the list: as high as its first four rows and the top bar (340 px with no light), about the
    // window's vertical centre, its left edge and width kept.
    QRect standardFrame() const;
    void zoom();

    bool needsDeviceUpdates() const override;
    void deviceDidConnect(LightDevice* device) override;
    void deviceDidDisconnect(LightDevice* device) override;

signals:
    // The user is closing the window.
    void windowWillClose();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<QWidget> m_window;
    LumidockViewController* m_content;
};
