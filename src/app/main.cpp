#include "app/ProgramRun.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication::setApplicationVersion(QStringLiteral(LUMIDOCK_VERSION));
    return runProgram(argc, argv);
}
