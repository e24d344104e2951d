#pragma once
// 256-level histograms of the RGB channels.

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

// The mean luma of the picture after passing its channels through the tables, rounded to the
// nearest level (exact integer sums; halves up). 0 for an empty histogram.
int mean_luma_level(const RgbHistograms& histograms, const RgbLuts& applied);

}  // namespace vexlora
