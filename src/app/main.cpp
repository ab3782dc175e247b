/*
 * Sets the application version, a static call needing no QApplication object, then returns
 * runProgram()'s exit code.
 */
#include "app/ProgramRun.h"
#include "foundation/config/BundleVersion.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication::setApplicationVersion(BundleVersion::shortVersion());
    return runProgram(argc, argv);
}
