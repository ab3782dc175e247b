#pragma once

#include "devices/manager/DeviceManagerClient.h"

#include <QObject>
#include <QRect>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class DeviceManager;
class LumidockViewController;
class QWidget;

// The main window: the list of lights in a window of its own, made by the application when the popover is detached
// (or when the desktop has no tray to put the status item in). It registers itself with the manager as a client that
// needs the lights polled while the window shows, and says when the user closes it: with its close button, Escape or
// the close key (Ctrl+W). Where closing it would end the program (no tray to reach it by), Escape leaves it open: the
// program never ends on a key pressed out of habit.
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

    // Shows the window in front, activated; a minimised window comes back first.
    void showWindow();

    // Asked as Escape is pressed in the window: whether it closes the window. Until one is set, it does.
    void setEscapeCloses(std::function<bool()> closes) { m_escapeCloses = std::move(closes); }

    // The frame that fits the list: as high as its first four rows and the top bar (340 px with no light), about the
    // window's vertical centre, its left edge and width kept, as far as the screen allows: the window with its title
    // bar stays inside the screen's available area (moved, and shrunk where the screen is smaller).
    QRect standardFrame() const;
    void zoom();

    // Where the window is: the top-left corner of its frame (title bar included) and the size of its content.
    QRect placement() const;
    // Puts the window at a placement() it had before, or, without one, in the middle of the primary screen; inside
    // the screen's available area either way.
    void place(const std::optional<QRect>& placement);

    bool needsDeviceUpdates() const override;
    void deviceDidConnect(LightDevice* device) override;
    void deviceDidDisconnect(LightDevice* device) override;

signals:
    // The user is closing the window.
    void windowWillClose();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The content's frame, moved (and shrunk) so that the window with its title bar lies inside its screen's
    // available area.
    QRect fittedFrame(const QRect& frame) const;
    void setFrame(const QRect& frame);
    // Grows the shown window by the line that says light control is off as it comes, shrinks it as it goes.
    void fitLightControlNotice();

    std::function<bool()> m_escapeCloses;
    std::unique_ptr<QWidget> m_window;
    LumidockViewController* m_content;
    // Placed before the window manager framed the window, whose title bar was not known then: fitted again once it
    // is.
    bool m_fitWhenFramed = false;
    // The line's height the window last made room for.
    int m_lightControlNoticeHeight = 0;
};
