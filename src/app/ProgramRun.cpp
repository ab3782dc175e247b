#include "app/ProgramRun.h"

#include "app/ExitDeadline.h"
#include "foundation/config/Configuration.h"
#include "foundation/config/ProgramConfiguration.h"
#include "foundation/logging/Logger.h"
#include "platform/NotificationCenter.h"
#include "platform/OpenFileLimit.h"
#include "platform/PathObserver.h"
#include "platform/SystemClock.h"
#include "platform/UserDefaults.h"

#include <QApplication>

#include <utility>

namespace {

// The deferred steps have ended (or their own bound passed) by then; what is left is quick unless something hangs.
constexpr std::chrono::seconds endBound{5};

} // namespace

int runProgram(int argc, char* argv[], AppDelegate::StatusItemFactory makeStatusItem)
{
    // Before anything opens a descriptor: every light costs one or two while it is asked.
    OpenFileLimit::raiseToHardLimit();
    QApplication::setApplicationName(QStringLiteral("Lumidock"));
    QApplication application(argc, argv);
    // The program lives in the tray: closing its last window leaves it running.
    QApplication::setQuitOnLastWindowClosed(false);
    // An observed path naming a property its object lacks is a fault of the program's own code: it is logged.
    PathObserver::setFaultHandler([](const QString& message) { LD_LOG(Error, UserInterface, message); });
    // Connected before the delegate's own end, which it bounds with everything after it.
    QObject::connect(&application, &QCoreApplication::aboutToQuit, [] { ExitDeadline::arm(endBound); });
    // The program's services, made here and nowhere else; they outlive the delegate, which hands them on.
    SystemClock clock;
    NotificationCenter notificationCenter;
    UserDefaults userDefaults(Configuration::filePath(), clock);
    const ProgramConfiguration configuration = ProgramConfiguration::read();
    int status = 0;
    {
        AppDelegate delegate({clock, notificationCenter, userDefaults, configuration}, std::move(makeStatusItem));
        // From inside the event loop, so that a launch that ends at once (another copy runs) ends it.
        QMetaObject::invokeMethod(&delegate, &AppDelegate::applicationDidFinishLaunching, Qt::QueuedConnection);
        status = QApplication::exec();
    }
    // What the delegate's parts left to be deleted later on their way out (a light still being set up hands its
    // pinger's client over so) is deleted now: no event loop runs any more to do it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Written here, not as the store goes: a save is the program's own work, which the deadline must not count as done
    // before it is.
    userDefaults.sync();
    ExitDeadline::completeWith(status);
    return status;
}
