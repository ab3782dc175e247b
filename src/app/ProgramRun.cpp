#include "app/ProgramRun.h"

#include "platform/OpenFileLimit.h"

#include <QApplication>

#include <utility>

int runProgram(int argc, char* argv[], AppDelegate::StatusItemFactory makeStatusItem)
{
    // Before anything opens a descriptor: every light costs one or two while it is asked.
    OpenFileLimit::raiseToHardLimit();
    QApplication::setApplicationName(QStringLiteral("Lumidock"));
    QApplication application(argc, argv);
    // The program lives in the tray: closing its last window leaves it running.
    QApplication::setQuitOnLastWindowClosed(false);
    AppDelegate delegate(std::move(makeStatusItem));
    // From inside the event loop, so that a launch that ends at once (another copy runs) ends it.
    QMetaObject::invokeMethod(&delegate, &AppDelegate::applicationDidFinishLaunching, Qt::QueuedConnection);
    return QApplication::exec();
}
