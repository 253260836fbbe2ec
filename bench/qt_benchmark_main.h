#pragma once
// A benchmark main that runs inside a QCoreApplication, for benchmarks that await tasks
// (database worker, timers, network) and so need an event loop.

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#define VESTREL_QT_BENCHMARK_MAIN()                     \
    int main(int argc, char** argv) {                   \
        QCoreApplication app(argc, argv);               \
        benchmark::Initialize(&argc, argv);             \
        benchmark::RunSpecifiedBenchmarks();            \
        benchmark::Shutdown();                          \
        return 0;                                       \
    }
