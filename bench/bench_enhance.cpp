// The one-click enhancements and the Gaussian blur on a 12-megapixel photo. Each result is a new
// picture, as in the editor (where it joins the undo history). The factor enhancements run as
// the tone chain, which bench_tone measures.

#include "bench_common.h"
#include "imaging/gaussian_blur.h"
#include "tools/enhancement.h"

namespace vexlora::bench {
namespace {

template <typename Operation>
void measure(benchmark::State& state, const Operation& operation) {
    const QImage& photo = bench_photo();
    FaultCounter faults(state);
    for (auto _ : state) {
        QImage result = operation(photo);
        benchmark::DoNotOptimize(result);
    }
}

void BM_AutoEnhance(benchmark::State& s) {
    measure(s, enhancement::auto_enhance);
}
void BM_Denoise(benchmark::State& s) {
    measure(s, enhancement::denoise);
}
void BM_AutoWhiteBalance(benchmark::State& s) {
    measure(s, enhancement::auto_white_balance);
}
void BM_SmartSharpen(benchmark::State& s) {
    measure(s, enhancement::smart_sharpen);
}
void BM_GaussianBlur35(benchmark::State& s) {
    measure(s, [](const QImage& image) { return gaussian_blur(image, 35); });
}

BENCHMARK(BM_AutoEnhance)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Denoise)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_AutoWhiteBalance)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_SmartSharpen)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_GaussianBlur35)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
}  // namespace vexlora::bench

VEXLORA_BENCH_MAIN("enhance")
