// The resampler on the 4000 × 3000 photo: the two common reductions and a 4× enlargement.
// Besides wall time, each run reports the whole process's CPU time per call (all threads) and
// its page faults, since the build machines are shared and wall time alone is noisy.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "imaging/resample.h"
#include "support/bench_photo.h"

namespace {

struct Usage {
    double cpu_ms;
    long faults;
};

Usage usage_now() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return {ms(u.ru_utime) + ms(u.ru_stime), u.ru_minflt};
}

void measure(benchmark::State& state, const QImage& input, int width, int height) {
    const Usage before = usage_now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(vexlora::resize_lanczos(input, width, height));
    }
    const Usage after = usage_now();
    const double runs = double(state.iterations());
    state.counters["process_cpu_ms"] = (after.cpu_ms - before.cpu_ms) / runs;
    state.counters["page_faults"] = double(after.faults - before.faults) / runs;
}

void reduce(benchmark::State& state) {
    measure(state, vexlora::bench::bench_photo(), int(state.range(0)), int(state.range(1)));
}
BENCHMARK(reduce)
    ->Args({1080, 1080})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void enlarge(benchmark::State& state) {
    const QImage small = vexlora::resize_lanczos(vexlora::bench::bench_photo(), 1000, 750);
    measure(state, small, 4000, 3000);
}
BENCHMARK(enlarge)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
