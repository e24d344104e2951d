#pragma once
// 256-level histograms of the RGB channels, and of the RGB channels and luma of what a preview
// shows.

#include <QImage>
#include <array>
#include <cstdint>

#include "imaging/channel_lut.h"

namespace vexlora {

using Histogram = std::array<uint64_t, 256>;

struct RgbHistograms {
    std::array<Histogram, 3> channel{};  // R, G, B
    uint64_t pixels = 0;
};

RgbHistograms rgb_histograms(const QImage& image);

// Red, green, blue and luma (0.299 R + 0.587 G + 0.114 B, rounded) of the pixels that show:
// fully transparent ones (a removed background) are left out, the others counted in straight
// colours. Meant for a preview's few pixels, on the calling thread; with `step` above 1, every
// step-th pixel of every step-th row (from the first).
struct ShownHistograms {
    enum Channel { RED, GREEN, BLUE, LUMA };
    std::array<Histogram, 4> channel{};
    uint64_t pixels = 0;
};

ShownHistograms shown_histograms(const QImage& preview, int step = 1);

// The mean luma of the picture after passing its channels through the tables, rounded to the
// nearest level (exact integer sums; halves up). 0 for an empty histogram.
int mean_luma_level(const RgbHistograms& histograms, const RgbLuts& applied);

}  // namespace vexlora
