// The cut-out of a 12-megapixel photo with the real model: wall time and the share of the work
// around the forward pass, the GUI thread's longest gap while it runs on the busy runner, the
// extra time of "Blur Background" at radius 35, and the process's peak memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <opencv2/imgproc.hpp>

#include "app/busy_runner.h"
#include "imaging/png_handover.h"
#include "segmentation/isnet_segmenter.h"
#include "segmentation/network_cache.h"
#include "support/bench_photo.h"
#include "tools/background.h"

namespace vexlora {
namespace {

IsNetSegmenter& real_segmenter() {
    static IsNetSegmenter segmenter(QCoreApplication::applicationDirPath());
    return segmenter;
}

double peak_memory_mb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;  // kilobytes on Linux
}

const QByteArray& photo_png() {
    static const QByteArray bytes = encode_png_handover(bench::bench_photo());
    return bytes;
}

// Process CPU time as well as wall time: on a shared machine the wall time of one run swings
// with the other load, while the CPU time of the work stays steady.
struct Times {
    double wall = 0;
    double cpu = 0;
};

double process_cpu_seconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

template <typename F>
Times measure(F&& work) {
    QElapsedTimer timer;
    const double cpu = process_cpu_seconds();
    timer.start();
    work();
    return Times{timer.nsecsElapsed() / 1e9, process_cpu_seconds() - cpu};
}

// The network alone, on a tensor of the right shape: the part the pipeline is measured against.
Times forward_times() {
    const int shape[] = {1, 3, SEGMENTATION_INPUT_SIZE, SEGMENTATION_INPUT_SIZE};
    cv::Mat tensor(4, shape, CV_32F, cv::Scalar(0.1));
    return measure(
        [&] { NetworkCache::instance().forward(real_segmenter().model_path(), tensor); });
}

double forward_seconds() {
    return forward_times().wall;
}

void BM_CutOut4000x3000(benchmark::State& state) {
    forward_seconds();  // the model is loaded once per process, before the measurement
    bench::bench_photo();
    double forward = 0;
    for (auto _ : state) {
        state.PauseTiming();
        forward += forward_seconds();
        state.ResumeTiming();
        benchmark::DoNotOptimize(cut_out(real_segmenter(), bench::bench_photo()));
    }
    state.counters["forward_s"] = forward / state.iterations();
    state.counters["peak_MB"] = peak_memory_mb();
}

// The component's own share around the forward pass: decode, resizes, tensor, mask, encode.
void BM_ComponentAroundForward(benchmark::State& state) {
    forward_seconds();
    photo_png();
    Times total;
    Times forward;
    for (auto _ : state) {
        const Times f = forward_times();
        const Times t = measure(
            [] { benchmark::DoNotOptimize(real_segmenter().cut_out_foreground(photo_png())); });
        forward.wall += f.wall;
        forward.cpu += f.cpu;
        total.wall += t.wall;
        total.cpu += t.cpu;
    }
    state.counters["component_s"] = total.wall / state.iterations();
    state.counters["forward_s"] = forward.wall / state.iterations();
    state.counters["around_pct_wall"] = 100.0 * (total.wall - forward.wall) / total.wall;
    state.counters["around_pct_cpu"] = 100.0 * (total.cpu - forward.cpu) / total.cpu;
}

void BM_GuiGapDuringCutOut(benchmark::State& state) {
    forward_seconds();
    QWidget window;
    window.show();
    BusyRunner runner(&window);
    qint64 longest_ms = 0;
    for (auto _ : state) {
        QElapsedTimer since_tick;
        QTimer ticks;
        ticks.setInterval(5);
        QObject::connect(&ticks, &QTimer::timeout,
                         [&] { longest_ms = std::max(longest_ms, since_tick.restart()); });
        since_tick.start();
        ticks.start();
        runner.run(QStringLiteral("Removing background"), [] {
            benchmark::DoNotOptimize(cut_out(real_segmenter(), bench::bench_photo()));
        });
        longest_ms = std::max(longest_ms, since_tick.elapsed());
    }
    state.counters["longest_gap_ms"] = static_cast<double>(longest_ms);
}

// A component that answers at once with a real-looking cut-out, so the difference between the
// blur and the plain removal is the blur's own work (blur, compositing).
class PreparedSegmenter : public ForegroundSegmenter {
  public:
    QByteArray result;
    QByteArray cut_out_foreground(const QByteArray&) override { return result; }
};

PreparedSegmenter& prepared() {
    static PreparedSegmenter segmenter = [] {
        PreparedSegmenter s;
        QImage foreground = bench::bench_photo().copy();
        cv::Mat alpha(foreground.height(), foreground.width(), CV_8U, cv::Scalar(0));
        cv::ellipse(alpha, cv::Point(2000, 1500), cv::Size(1200, 1000), 0, 0, 360, cv::Scalar(255),
                    -1);
        cv::GaussianBlur(alpha, alpha, cv::Size(31, 31), 0);
        for (int y = 0; y < foreground.height(); ++y) {
            uchar* row = foreground.scanLine(y);
            const uchar* a = alpha.ptr<uchar>(y);
            for (int x = 0; x < foreground.width(); ++x) {
                row[4 * x + 3] = a[x];
            }
        }
        s.result = encode_png_handover(foreground);
        return s;
    }();
    return segmenter;
}

void BM_RemoveWithPreparedCutOut(benchmark::State& state) {
    prepared();  // made before timing; not before the cut-out, whose peak memory it would raise
    for (auto _ : state) {
        benchmark::DoNotOptimize(background_removed(prepared(), bench::bench_photo()));
    }
}

// Radius 0 is the compositing alone; 35 adds the Gaussian blur.
void BM_BlurWithPreparedCutOut(benchmark::State& state) {
    prepared();
    const int radius = static_cast<int>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(background_blurred(prepared(), bench::bench_photo(), radius));
    }
}

// The hand-over's parts, to see where the time around the forward pass goes.
void BM_HandOverEncode(benchmark::State& state) {
    photo_png();
    for (auto _ : state) {
        benchmark::DoNotOptimize(encode_png_handover(bench::bench_photo()));
    }
}

void BM_HandOverDecode(benchmark::State& state) {
    photo_png();
    for (auto _ : state) {
        benchmark::DoNotOptimize(decode_png_handover(photo_png()));
    }
}

// The cut-out first, so its peak memory is not raised by the others.
BENCHMARK(BM_CutOut4000x3000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ComponentAroundForward)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GuiGapDuringCutOut)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HandOverEncode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_HandOverDecode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RemoveWithPreparedCutOut)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BlurWithPreparedCutOut)->Arg(0)->Arg(35)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace vexlora

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
