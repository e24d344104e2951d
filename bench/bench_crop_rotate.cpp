// Turns, flips, a crop and straighten on a 24-megapixel picture, each beside the cost it is held
// to in the same run: a plain copy of the picture's pixels for the moves of pixels, a Lanczos
// resize to the same output size for straighten. Compare the rows' times as ratios.
#include <benchmark/benchmark.h>

#include <cstring>

#include "imaging/crop.h"
#include "imaging/crop_geometry.h"
#include "imaging/flip.h"
#include "imaging/orientation.h"
#include "imaging/quarter_turn.h"
#include "imaging/resample.h"
#include "imaging/straighten.h"
#include "imaging/working_image.h"
#include "support/bench_photo.h"

namespace {

using namespace vexlora;

constexpr double STRAIGHTEN_DEGREES = 5;

// 6000 × 4000, enlarged from the bench photo so it keeps its noise and gradients.
const QImage& picture() {
    static const QImage large = resize_lanczos(bench::bench_photo(), 6000, 4000);
    return large;
}

// The yardstick: a fresh picture and one memcpy of every pixel byte, as QImage::copy does.
void plain_copy(benchmark::State& state) {
    const QImage& source = picture();
    for (auto _ : state) {
        QImage copy = allocate_working_image(source.width(), source.height());
        std::memcpy(copy.bits(), source.constBits(), size_t(source.sizeInBytes()));
        benchmark::DoNotOptimize(copy.constBits());
    }
}
BENCHMARK(plain_copy)->Unit(benchmark::kMillisecond)->UseRealTime();

void rotate_90(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(turn_clockwise(picture(), QuarterTurn::Clockwise90));
    }
}
BENCHMARK(rotate_90)->Unit(benchmark::kMillisecond)->UseRealTime();

void rotate_180(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(turn_clockwise(picture(), QuarterTurn::Clockwise180));
    }
}
BENCHMARK(rotate_180)->Unit(benchmark::kMillisecond)->UseRealTime();

void rotate_270(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(turn_clockwise(picture(), QuarterTurn::Clockwise270));
    }
}
BENCHMARK(rotate_270)->Unit(benchmark::kMillisecond)->UseRealTime();

void flip_horizontal(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(flip(picture(), FlipAxis::Horizontal));
    }
}
BENCHMARK(flip_horizontal)->Unit(benchmark::kMillisecond)->UseRealTime();

void flip_vertical(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(flip(picture(), FlipAxis::Vertical));
    }
}
BENCHMARK(flip_vertical)->Unit(benchmark::kMillisecond)->UseRealTime();

// Tag 7: a turn and a mirror in one pass.
void orientation_transverse(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(apply_orientation(picture(), 7));
    }
}
BENCHMARK(orientation_transverse)->Unit(benchmark::kMillisecond)->UseRealTime();

// The largest centred 4:5 crop, as for a post.
void crop_4_5(benchmark::State& state) {
    const PixelRectangle r = largest_centred_rectangle(picture().size(), {4, 5});
    for (auto _ : state) {
        benchmark::DoNotOptimize(crop_pixels(picture(), r));
    }
}
BENCHMARK(crop_4_5)->Unit(benchmark::kMillisecond)->UseRealTime();

void straighten_5_degrees(benchmark::State& state) {
    const QImage& source = picture();  // made before the clock starts, whichever row runs first
    for (auto _ : state) {
        benchmark::DoNotOptimize(straighten(source, STRAIGHTEN_DEGREES));
    }
}
BENCHMARK(straighten_5_degrees)->Unit(benchmark::kMillisecond)->UseRealTime();

// Straighten's yardstick: the same picture resized to straighten's output size.
void lanczos_to_straightened_size(benchmark::State& state) {
    const QImage& source = picture();
    const QSize size = straightened_size(source.size(), STRAIGHTEN_DEGREES);
    for (auto _ : state) {
        benchmark::DoNotOptimize(resize_lanczos(source, size.width(), size.height()));
    }
}
BENCHMARK(lanczos_to_straightened_size)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same picture resized to its own size.
void lanczos_to_own_size(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(resize_lanczos(picture(), 6000, 4000));
    }
}
BENCHMARK(lanczos_to_own_size)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
