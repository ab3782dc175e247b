/*
 * Renders a row's status icons on demand. One path serves each redraw: the source is asked what
 * the icon shows now, the named image is rendered for its label, and the label is hidden when no
 * picture results. Callers start it through update() or updateAll(), and the event filter starts
 * it for a single label.
 */
#include "ui/devicerow/DeviceRowStatusIcons.h"

#include "ui/devicerow/ActionImageView.h"
#include "ui/devicerow/DeviceRowLayout.h"
#include "ui/kit/NamedImages.h"

#include <QEvent>
#include <QLabel>

#include <algorithm>
#include <utility>

namespace {

constexpr int statusIconSide = 16;

} // namespace

DeviceRowStatusIcons::DeviceRowStatusIcons(const DeviceRowWidgets& widgets, ImageSource source, QObject* parent)
    : QObject(parent), m_views{widgets.wifiSignalStrengthImageView, widgets.connectedRemoteControlImageView,
                               widgets.batteryImageView, widgets.usbConnectionImageView, widgets.powerModeImageView},
      m_source(std::move(source))
{
    // Palette and enabled changes are delivered to the labels, not to this object, so it has to
    // filter their events to learn of them.
    for (QLabel* view : m_views) {
        view->installEventFilter(this);
    }
}

DeviceRowStatusIcons::~DeviceRowStatusIcons() = default;

void DeviceRowStatusIcons::update(StatusIcon icon)
{
    QLabel* view = m_views[static_cast<std::size_t>(icon)];
    const DeviceRowDisplay::StatusImage status = m_source(icon);
    const QPixmap pixmap =
        status.imageName ? NamedImages::pixmap(*status.imageName, {statusIconSide, statusIconSide}, *view) : QPixmap();
    view->setPixmap(pixmap);
    view->setToolTip(status.toolTip.value_or(QString()));
    view->setVisible(!pixmap.isNull());
}

void DeviceRowStatusIcons::updateAll()
{
    for (const StatusIcon icon : {StatusIcon::wifi, StatusIcon::remoteControl, StatusIcon::battery,
                                  StatusIcon::usbConnection, StatusIcon::powerMode}) {
        update(icon);
    }
}

bool DeviceRowStatusIcons::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::EnabledChange) {
        const auto found = std::find(m_views.cbegin(), m_views.cend(), watched);
        if (found != m_views.cend()) {
            // The views lie in the order of StatusIcon, so the offset is the icon: a hit at offset
            // 2 is the battery view.
            update(static_cast<StatusIcon>(found - m_views.cbegin()));
        }
    }
    return QObject::eventFilter(watched, event);
}
