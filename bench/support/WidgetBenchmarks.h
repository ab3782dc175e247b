#pragma once

#include <QTemporaryDir>
#include <QtGlobal>

#include <benchmark/benchmark.h>

// The main() of benchmarks that show widgets: offscreen unless the caller chose a platform, log lines in a throwaway
// state folder, the benchmarks run under an application object of the given class (QApplication or a subclass).
template <typename Application> int runWidgetBenchmarks(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QTemporaryDir state;
    if (state.isValid()) {
        qputenv("XDG_STATE_HOME", state.path().toUtf8());
    }
    Application application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
