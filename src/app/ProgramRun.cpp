#include "app/ProgramRun.h"

#include "foundation/config/Configuration.h"
#include "platform/NotificationCenter.h"
#include "platform/OpenFileLimit.h"
#include "platform/SystemClock.h"
#include "platform/UserDefaults.h"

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
    // The program's services, made here and nowhere else; they outlive the delegate, which hands them on.
    SystemClock clock;
    NotificationCenter notificationCenter;
    UserDefaults userDefaults(Configuration::filePath());
    AppDelegate delegate({clock, notificationCenter, userDefaults}, std::move(makeStatusItem));
    // From inside the event loop, so that a launch that ends at once (another copy runs) ends it.
    QMetaObject::invokeMethod(&delegate, &AppDelegate::applicationDidFinishLaunching, Qt::QueuedConnection);
    return QApplication::exec();
}
