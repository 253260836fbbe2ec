#pragma once
// A benchmark main that runs inside a QCoreApplication, for benchmarks that await tasks
// (database worker, timers, network) and so need an event loop; the GUI variant runs inside
// a QGuiApplication, for benchmarks that open windows.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QGuiApplication>

#define VESTREL_QT_BENCHMARK_MAIN_IN(Application)       \
    int main(int argc, char** argv) {                   \
        Application app(argc, argv);                    \
        benchmark::Initialize(&argc, argv);             \
        benchmark::RunSpecifiedBenchmarks();            \
        benchmark::Shutdown();                          \
        return 0;                                       \
    }

#define VESTREL_QT_BENCHMARK_MAIN() VESTREL_QT_BENCHMARK_MAIN_IN(QCoreApplication)
#define VESTREL_QT_GUI_BENCHMARK_MAIN() VESTREL_QT_BENCHMARK_MAIN_IN(QGuiApplication)
