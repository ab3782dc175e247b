#pragma once

#include "ui/devicerow/DeviceRowDisplay.h"

#include <QObject>

#include <array>
#include <functional>

class QLabel;
struct DeviceRowWidgets;

// The status icons of a row's title line (Wi-Fi strength, remote control, battery, USB connection, power supply): each
// a pixmap drawn in its view's text colour, greyed while the view is disabled, with its tool tip; a view without an
// image is left out of the line, gap and all. A pixmap keeps the colours it was drawn in, so each is drawn again when
// its view's palette changes (the desktop's scheme changed under an open window) or its view is disabled or enabled
// (the list disables every row while the lights are not controlled).
class DeviceRowStatusIcons final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DeviceRowStatusIcons)

public:
    using StatusIcon = DeviceRowDisplay::StatusIcon;
    // What an icon shows now: asked each time it is drawn.
    using ImageSource = std::function<DeviceRowDisplay::StatusImage(StatusIcon)>;

    // The views are the row's, as this object is: it reads them only while they exist.
    DeviceRowStatusIcons(const DeviceRowWidgets& widgets, ImageSource source, QObject* parent = nullptr);
    ~DeviceRowStatusIcons() override;

    void update(StatusIcon icon);
    void updateAll();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // In the order of StatusIcon.
    std::array<QLabel*, 5> m_views;
    ImageSource m_source;
};
