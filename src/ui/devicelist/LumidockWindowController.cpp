#include "ui/devicelist/LumidockWindowController.h"

#include "devices/manager/DeviceManager.h"
#include "foundation/logging/Logger.h"
#include "ui/devicelist/LumidockViewController.h"
#include "ui/kit/AccessibleWindow.h"
#include "ui/kit/ViewHelpers.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

LumidockWindowController::LumidockWindowController(DeviceManager& manager, QObject* parent)
    : QObject(parent), m_window(std::make_unique<QWidget>()), m_content(new LumidockViewController(manager))
{
    m_window->setWindowTitle(QCoreApplication::applicationName());
    AccessibleWindow::declare(*m_window);
    ViewHelpers::fill(*m_window, *m_content);
    m_window->installEventFilter(this);
    manager.addClient(*this);
}

LumidockWindowController::~LumidockWindowController()
{
    m_window->removeEventFilter(this);
}

void LumidockWindowController::showWindow()
{
    // Opened, the window starts the keyboard on the first light; brought back, the focus stays where it was.
    if (m_window->focusWidget() == nullptr) {
        m_content->focusFirstControl();
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

QRect LumidockWindowController::standardFrame() const
{
    const QRect current = m_window->geometry();
    const int height = m_content->tableHeight(true);
    QRect frame(current.x(), current.y() - (height - current.height()) / 2, current.width(), height);
    LD_LOG(Default, UserInterface,
           QStringLiteral("%1: new frame is {{%2, %3}, {%4, %5}}")
               .arg(QStringLiteral("windowWillUseStandardFrame(_:defaultFrame:)"))
               .arg(frame.x())
               .arg(frame.y())
               .arg(frame.width())
               .arg(frame.height()));
    return frame;
}

void LumidockWindowController::zoom()
{
    m_window->setGeometry(standardFrame());
}

bool LumidockWindowController::needsDeviceUpdates() const
{
    return m_window->isVisible();
}

void LumidockWindowController::deviceDidConnect(LightDevice*)
{
    m_content->updateViewConstraints();
}

void LumidockWindowController::deviceDidDisconnect(LightDevice*)
{
    m_content->updateViewConstraints();
}

bool LumidockWindowController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window.get() && event->type() == QEvent::Close) {
        emit windowWillClose();
    }
    return QObject::eventFilter(watched, event);
}
