#pragma once
// Shared by the imaging benchmarks: page-fault counting, the allocator switch, and the run of
// the reference library's script on the same photo.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <malloc.h>
#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <cstdio>
#include <cstdlib>

#include "core/file_write.h"
#include "imaging/codecs/png.h"
#include "support/bench_photo.h"

namespace vexlora::bench {

inline rusage usage_now() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage;
}

inline double cpu_ms(const rusage& u) {
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
           (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// Page faults and the CPU time of all threads per iteration, as counters beside the time: on a
// shared machine the wall time says little, the CPU time of both cores together says more.
class FaultCounter {
  public:
    explicit FaultCounter(benchmark::State& state) : state_(state), start_(usage_now()) {}
    ~FaultCounter() {
        const rusage end = usage_now();
        state_.counters["faults"] = benchmark::Counter(double(end.ru_minflt - start_.ru_minflt),
                                                       benchmark::Counter::kAvgIterations);
        state_.counters["cpu_ms_all_threads"] =
            benchmark::Counter(cpu_ms(end) - cpu_ms(start_), benchmark::Counter::kAvgIterations);
    }

  private:
    benchmark::State& state_;
    rusage start_;
};

// VEXLORA_BENCH_REUSE=1 raises glibc's mmap and trim thresholds, so a freed picture's pages
// are reused by the next one (what a start-up mallopt would give the program).
inline void configure_allocator() {
    if (qEnvironmentVariableIntValue("VEXLORA_BENCH_REUSE") == 1) {
        mallopt(M_MMAP_THRESHOLD, 1 << 30);
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
        std::printf("allocator: mmap and trim thresholds raised (pages reused)\n");
    } else {
        std::printf("allocator: glibc defaults (every large result on fresh pages)\n");
    }
}

// Writes the photo where the reference script can read it, runs the script, echoes its lines.
inline void run_reference(const char* source_file, const char* operations) {
    const QString script =
        QFileInfo(QString::fromUtf8(source_file)).dir().filePath("reference_pil.py");
    QString photo = qEnvironmentVariable("VEXLORA_BENCH_PHOTO");
    if (photo.isEmpty()) {
        photo = QDir::temp().filePath(QStringLiteral("vexlora_bench_photo.png"));
        write_file_atomically(photo, encode_png(bench_photo()));
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("/usr/bin/python3"),
                  {script, photo, QString::fromLatin1(operations)});
    process.waitForFinished(-1);
    std::printf("reference (python3-pil):\n%s\n", process.readAll().constData());
}

}  // namespace vexlora::bench

// A main with a GUI application (pixmaps need one) that ends with the reference run.
#define VEXLORA_BENCH_MAIN(operations)                                  \
    int main(int argc, char** argv) {                                   \
        qputenv("QT_QPA_PLATFORM", "offscreen");                        \
        QGuiApplication app(argc, argv);                                \
        vexlora::bench::configure_allocator();                          \
        benchmark::Initialize(&argc, argv);                             \
        benchmark::RunSpecifiedBenchmarks();                            \
        if (!qEnvironmentVariableIsSet("VEXLORA_BENCH_NO_REFERENCE")) { \
            vexlora::bench::run_reference(__FILE__, operations);        \
        }                                                               \
        return 0;                                                       \
    }
