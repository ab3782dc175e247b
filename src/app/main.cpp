#include "app/AppDelegate.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication::setApplicationName(QStringLiteral("Lumidock"));
    QApplication::setApplicationVersion(QStringLiteral(LUMIDOCK_VERSION));
    QApplication application(argc, argv);
    AppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    return QApplication::exec();
}
