#include "desktop/LaunchAtLogin.h"
#include "desktop/SingleInstance.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

// The older login item: when the desktop runs it at login, it starts Lumidock unless a copy already runs, and
// quits. It shows nothing and logs nothing; every path ends the program at once.
int main(int argc, char* argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("lumidock-launcher"));
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    // The program to start; by default the lumidock installed beside the launcher. Tests name a stand-in.
    const QCommandLineOption programOption(QStringLiteral("program"), QStringLiteral("Program to start."),
                                           QStringLiteral("path"));
    parser.addOption(programOption);
    parser.process(application);

    if (SingleInstance::isRunning(QDBusConnection::sessionBus())) {
        return 0;
    }
    const QString program = parser.isSet(programOption)
                                ? parser.value(programOption)
                                : QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("lumidock"));
    if (QFileInfo(program).isExecutable()) {
        // Started as a login item, so it opens no window of its own; its outcome is not ours to wait for.
        QProcess::startDetached(program, {LaunchAtLogin::loginItemArgument()});
    }
    return 0;
}
