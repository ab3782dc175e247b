#include "ui/devicelist/LumidockWindowController.h"

#include "devices/manager/DeviceManager.h"
#include "foundation/logging/Logger.h"
#include "ui/devicelist/LumidockViewController.h"
#include "ui/kit/AccessibleWindow.h"
#include "ui/kit/ScreenFit.h"
#include "ui/kit/ViewHelpers.h"
#include "ui/kit/WindowKeys.h"
#include "ui/kit/WindowPlacement.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

LumidockWindowController::LumidockWindowController(DeviceManager& manager, QObject* parent)
    : QObject(parent), m_window(std::make_unique<QWidget>()), m_content(new LumidockViewController(manager))
{
    m_window->setWindowTitle(QCoreApplication::applicationName());
    AccessibleWindow::declare(*m_window);
    ViewHelpers::fill(*m_window, *m_content);
    WindowKeys::closeOnStandardKeys(*m_window, [this] { return !m_escapeCloses || m_escapeCloses(); });
    m_window->installEventFilter(this);
    manager.addClient(*this);
    // The line that says light control is off comes above the rows: the window grows by it, as the popover does,
    // rather than push the last light under its bottom edge, and gives the height back when the line goes.
    m_lightControlNoticeHeight = m_content->lightControlNoticeHeight();
    connect(&manager, &DeviceManager::startedChanged, this, &LumidockWindowController::fitLightControlNotice);
}

LumidockWindowController::~LumidockWindowController()
{
    m_window->removeEventFilter(this);
}

void LumidockWindowController::showWindow()
{
    // Showing and raising leave a minimised window where it is.
    if (m_window->isMinimized()) {
        m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    }
    // Opened, the window starts the keyboard on the first light; brought back, the focus stays where it was.
    const bool opening = m_window->focusWidget() == nullptr;
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    if (opening) {
        m_content->focusFirstControl();
    }
}

QRect LumidockWindowController::standardFrame() const
{
    const QRect current = m_window->geometry();
    const int height = m_content->tableHeight(true);
    const QRect frame =
        fittedFrame(QRect(current.x(), current.y() - (height - current.height()) / 2, current.width(), height));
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
    setFrame(standardFrame());
}

QRect LumidockWindowController::placement() const
{
    return QRect(m_window->pos(), m_window->size());
}

void LumidockWindowController::place(const std::optional<QRect>& placement)
{
    // The size it will show at: polished, as showing it would.
    m_window->ensurePolished();
    if (!m_window->testAttribute(Qt::WA_Resized)) {
        m_window->adjustSize();
    }
    const QMargins margins = ScreenFit::frameMargins(*m_window);
    QRect outer;
    if (placement && !placement->isEmpty()) {
        outer = QRect(placement->topLeft(), placement->size().grownBy(margins));
    } else {
        const QScreen* primary = QGuiApplication::primaryScreen();
        outer = WindowPlacement::centred(m_window->size().grownBy(margins),
                                         primary != nullptr ? primary->availableGeometry() : QRect());
    }
    setFrame(fittedFrame(outer.marginsRemoved(margins)));
}

QRect LumidockWindowController::fittedFrame(const QRect& frame) const
{
    const QMargins margins = ScreenFit::frameMargins(*m_window);
    const QRect outer = frame.marginsAdded(margins);
    return WindowPlacement::fitted(outer, ScreenFit::availableArea(*m_window, outer)).marginsRemoved(margins);
}

void LumidockWindowController::setFrame(const QRect& frame)
{
    const QMargins margins = ScreenFit::frameMargins(*m_window);
    m_window->resize(frame.size());
    // Placed by the corner of its frame: a window manager that has not framed the window yet puts the frame, title
    // bar included, at that point, where placing the content would leave the title bar above it.
    m_window->move(frame.topLeft() - QPoint(margins.left(), margins.top()));
    m_fitWhenFramed = margins.isNull();
}

void LumidockWindowController::fitLightControlNotice()
{
    const int noticeHeight = m_content->lightControlNoticeHeight();
    const int change = noticeHeight - m_lightControlNoticeHeight;
    m_lightControlNoticeHeight = noticeHeight;
    if (change == 0 || !m_window->isVisible()) {
        return;
    }
    const QRect current = m_window->geometry();
    setFrame(fittedFrame(QRect(current.x(), current.y(), current.width(), current.height() + change)));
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
    if (watched != m_window.get()) {
        return QObject::eventFilter(watched, event);
    }
    if (event->type() == QEvent::Close) {
        emit windowWillClose();
    } else if (m_fitWhenFramed && (event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
               !ScreenFit::frameMargins(*m_window).isNull()) {
        m_fitWhenFramed = false;
        const QRect current = m_window->geometry();
        if (const QRect fitted = fittedFrame(current); fitted != current) {
            setFrame(fitted);
        }
    }
    return QObject::eventFilter(watched, event);
}
