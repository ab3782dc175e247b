// Benchmarks run code that logs: its lines go to a throwaway state folder rather than the user's log files, and not
// to standard error, where they would bury the report on standard output.

#include "foundation/logging/Logger.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    QTemporaryDir state;
    if (!state.isValid()) {
        return 1;
    }
    qputenv("XDG_STATE_HOME", state.path().toUtf8());
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
        ::dup2(null, STDERR_FILENO);
        ::close(null);
    }
    QCoreApplication::setApplicationName(QStringLiteral("LumidockBenchmark"));
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    close_log_file();
    Logger::flush();
    return 0;
}
