#pragma once
// A benchmark main that runs inside a QCoreApplication, for benchmarks that await tasks
// (database worker, timers, network) and so need an event loop; the GUI variant runs inside
// a QGuiApplication, for benchmarks that open windows; the offscreen variant draws those
// windows offscreen unless QT_QPA_PLATFORM names a platform. Every QML engine a benchmark
// makes reaches the benchmark's services.

#include "bench_services.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QGuiApplication>

#define VESTREL_QT_BENCHMARK_MAIN_IN(Application) VESTREL_QT_BENCHMARK_MAIN_WITH(Application, (void)0)

#define VESTREL_QT_BENCHMARK_MAIN_WITH(Application, prepare) \
    int main(int argc, char** argv) {                        \
        prepare;                                             \
        Application app(argc, argv);                         \
        vestrel::benchServices();                            \
        benchmark::Initialize(&argc, argv);                  \
        benchmark::RunSpecifiedBenchmarks();                 \
        benchmark::Shutdown();                               \
        return 0;                                            \
    }

#define VESTREL_QT_BENCHMARK_MAIN() VESTREL_QT_BENCHMARK_MAIN_IN(QCoreApplication)
#define VESTREL_QT_GUI_BENCHMARK_MAIN() VESTREL_QT_BENCHMARK_MAIN_IN(QGuiApplication)
#define VESTREL_QT_OFFSCREEN_BENCHMARK_MAIN() \
    VESTREL_QT_BENCHMARK_MAIN_WITH(           \
        QGuiApplication, if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen"))
