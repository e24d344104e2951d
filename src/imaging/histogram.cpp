#include "imaging/histogram.h"

#include <algorithm>
#include <mutex>

#include "imaging/parallel_rows.h"
#include "imaging/working_image.h"

namespace vexlora {

RgbHistograms rgb_histograms(const QImage& image) {
    const QImage source = to_working_image(image);
    RgbHistograms total;
    total.pixels = static_cast<uint64_t>(source.width()) * static_cast<uint64_t>(source.height());
    std::mutex merge;
    const int width = source.width();
    parallel_rows(source.height(), [&](int first, int end) {
        // Four partial tables per channel break the dependency between equal neighbours.
        std::array<std::array<uint32_t, 256>, 12> part{};
        for (int y = first; y < end; ++y) {
            const uint8_t* in = source.constScanLine(y);
            for (int x = 0; x < width; ++x) {
                const int lane = (x & 3) * 3;
                ++part[lane][in[4 * x]];
                ++part[lane + 1][in[4 * x + 1]];
                ++part[lane + 2][in[4 * x + 2]];
            }
        }
        std::lock_guard<std::mutex> lock(merge);
        for (int lane = 0; lane < 12; ++lane) {
            for (int i = 0; i < 256; ++i) {
                total.channel[lane % 3][i] += part[lane][i];
            }
        }
    });
    return total;
}

ShownHistograms shown_histograms(const QImage& preview) {
    ShownHistograms result;
    if (preview.isNull()) {
        return result;
    }
    // A preview pixmap's pixels are premultiplied RGBA: read as they are, without a copy.
    const bool premultiplied = preview.format() == QImage::Format_RGBA8888_Premultiplied;
    const QImage source = premultiplied || preview.format() == QImage::Format_RGBA8888
                              ? preview
                              : preview.convertToFormat(QImage::Format_RGBA8888);
    auto& [red, green, blue, luma] = result.channel;
    for (int y = 0; y < source.height(); ++y) {
        const uint8_t* in = source.constScanLine(y);
        for (int x = 0; x < source.width(); ++x, in += 4) {
            const unsigned alpha = in[3];
            if (alpha == 0) {
                continue;
            }
            unsigned r = in[0], g = in[1], b = in[2];
            if (premultiplied && alpha != 255) {
                r = std::min(255u, (r * 255 + alpha / 2) / alpha);
                g = std::min(255u, (g * 255 + alpha / 2) / alpha);
                b = std::min(255u, (b * 255 + alpha / 2) / alpha);
            }
            ++red[r];
            ++green[g];
            ++blue[b];
            ++luma[(299 * r + 587 * g + 114 * b + 500) / 1000];
            ++result.pixels;
        }
    }
    return result;
}

int mean_luma_level(const RgbHistograms& histograms, const RgbLuts& applied) {
    if (histograms.pixels == 0) {
        return 0;
    }
    static constexpr uint64_t WEIGHTS[3] = {299, 587, 114};
    uint64_t sum = 0;  // sum over pixels of 299 R + 587 G + 114 B: at most 2.6e14 for 1 GiB
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 256; ++i) {
            sum += WEIGHTS[c] * histograms.channel[c][i] * applied.channel[c][i];
        }
    }
    const uint64_t denominator = 1000 * histograms.pixels;
    return static_cast<int>((2 * sum + denominator) / (2 * denominator));
}

}  // namespace vexlora
