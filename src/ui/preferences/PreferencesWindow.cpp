/*
 * Wraps the preferences pane in a top-level window, adds the closing keys and announces each close
 * event before handling it.
 */
#include "ui/preferences/PreferencesWindow.h"

#include "ui/kit/AccessibleWindow.h"
#include "ui/kit/ScreenFit.h"
#include "ui/kit/ViewHelpers.h"
#include "ui/kit/WindowKeys.h"
#include "ui/preferences/PreferencesViewController.h"

#include <QCloseEvent>

PreferencesWindow::PreferencesWindow(PreferencesServices services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint),
      m_content(new PreferencesViewController(std::move(services)))
{
    setWindowTitle(tr("Preferences", "preferences window title"));
    // A screen reader announces it as the application's window it is, named by its title.
    AccessibleWindow::declare(*this);
    ScreenFit::keepInside(*this);
    ViewHelpers::fill(*this, *m_content);
    // m_escapeCloses is read at each press, so a function set later counts. It is tested first
    // because calling an empty std::function throws.
    WindowKeys::closeOnStandardKeys(*this, [this] { return !m_escapeCloses || m_escapeCloses(); });
}

PreferencesWindow::~PreferencesWindow() = default;

void PreferencesWindow::showWindow()
{
    // show() does nothing for a window already visible, so raising and activating bring it
    // forward.
    show();
    raise();
    activateWindow();
}

void PreferencesWindow::closeEvent(QCloseEvent* event)
{
    // Emitted before the event is accepted, so directly connected listeners run while the window
    // has not yet been hidden by it.
    emit windowWillClose();
    QWidget::closeEvent(event);
}
