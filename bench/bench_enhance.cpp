// The one-click enhancements, the factor enhancements and the Gaussian blur on a 12-megapixel
// photo. Each result is a new picture, as in the editor (where it joins the undo history).

#include "bench_common.h"
#include "imaging/enhance_brightness.h"
#include "imaging/enhance_color.h"
#include "imaging/enhance_contrast.h"
#include "imaging/enhance_sharpness.h"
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
void BM_Brightness(benchmark::State& s) {
    measure(s, [](const QImage& image) { return enhance_brightness(image, 1.2); });
}
void BM_Contrast(benchmark::State& s) {
    measure(s, [](const QImage& image) { return enhance_contrast(image, 1.2); });
}
void BM_Color(benchmark::State& s) {
    measure(s, [](const QImage& image) { return enhance_color(image, 1.2); });
}
void BM_Sharpness(benchmark::State& s) {
    measure(s, [](const QImage& image) { return enhance_sharpness(image, 1.2); });
}

BENCHMARK(BM_AutoEnhance)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Denoise)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_AutoWhiteBalance)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_SmartSharpen)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_GaussianBlur35)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Brightness)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_Contrast)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_Color)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_Sharpness)->Unit(benchmark::kMillisecond)->MinTime(1);

}  // namespace
}  // namespace vexlora::bench

VEXLORA_BENCH_MAIN("enhance")
