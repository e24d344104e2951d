// Encoding and writing the editor's PNG save of a 12-megapixel RGBA picture. The encoder runs on
// every core, so the CPU time of all threads is reported beside the wall time (on a shared
// machine the wall time says little).
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "bench_common.h"

namespace {

void encode_save_png(benchmark::State& state) {
    const QImage& photo = vexlora::bench::bench_photo();
    size_t bytes = 0;
    const vexlora::bench::FaultCounter counter(state);
    for (auto _ : state) {
        bytes = size_t(vexlora::encode_png(photo).size());
    }
    state.counters["megabytes"] = double(bytes) / 1e6;
}
BENCHMARK(encode_save_png)->Unit(benchmark::kMillisecond)->UseRealTime();

void write_save_png(benchmark::State& state) {
    const QImage& photo = vexlora::bench::bench_photo();
    QTemporaryDir folder;
    for (auto _ : state) {
        vexlora::write_file_atomically(folder.filePath("photo_edited_1.png"),
                                       vexlora::encode_png(photo));
    }
}
BENCHMARK(write_save_png)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
