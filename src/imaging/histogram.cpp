/*
 * Counts pixel levels for the tone tools and for the shown preview, and derives a mean luma after
 * tables are applied. rgb_histograms counts every working pixel's RGB on parallel row ranges; each
 * range fills private tables that are merged under a mutex. shown_histograms samples every step-th
 * pixel of a display image in its own format, removes premultiplication and adds a luma table.
 * mean_luma_level expects histograms and tables in the same channel order.
 */
#include "imaging/histogram.h"

#include <algorithm>
#include <mutex>

#include "imaging/parallel_rows.h"
#include "imaging/working_image.h"

namespace vexlora {

RgbHistograms rgb_histograms(const QImage& image) {
    const QImage source = to_working_image(image);
    RgbHistograms total;
    // Alpha is never counted, so pixels equals the sum of each channel's table.
    total.pixels = static_cast<uint64_t>(source.width()) * static_cast<uint64_t>(source.height());
    std::mutex merge;
    const int width = source.width();
    parallel_rows(source.height(), [&](int first, int end) {
        // Four partial tables per channel break the dependency between equal neighbours.
        std::array<std::array<uint32_t, 256>, 12> part{};
        for (int y = first; y < end; ++y) {
            const uint8_t* in = source.constScanLine(y);
            for (int x = 0; x < width; ++x) {
                // Pixel x goes to the table group x mod 4; for example, x = 5 uses tables 3, 4 and
                // 5, which lane % 3 later returns to R, G and B.
                const int lane = (x & 3) * 3;
                ++part[lane][in[4 * x]];
                ++part[lane + 1][in[4 * x + 1]];
                ++part[lane + 2][in[4 * x + 2]];
            }
        }
        // The lock is taken once per row range, only for the merge.
        std::lock_guard<std::mutex> lock(merge);
        for (int lane = 0; lane < 12; ++lane) {
            for (int i = 0; i < 256; ++i) {
                total.channel[lane % 3][i] += part[lane][i];
            }
        }
    });
    return total;
}

namespace {

// Counts straight colours; `read` gives a pixel's red, green, blue and alpha as stored.
template <typename Read>
ShownHistograms count_shown(const QImage& source, int step, bool premultiplied, const Read& read) {
    // Four partial tables per channel break the dependency between equal neighbours.
    std::array<std::array<uint32_t, 256>, 16> part{};
    for (int y = 0; y < source.height(); y += step) {
        const uint8_t* row = source.constScanLine(y);
        for (int x = 0; x < source.width(); x += step) {
            unsigned r, g, b, alpha;
            read(row, x, r, g, b, alpha);
            // Fully transparent pixels are skipped, so the total at the end counts only visible
            // ones.
            if (alpha == 0) {
                continue;
            }
            if (premultiplied && alpha != 255) {
                // Rounded division by alpha; for example, r = 64 and alpha 128 give (16320 + 64) /
                // 128 = 128. The min clamps stored channels that exceed alpha.
                r = std::min(255u, (r * 255 + alpha / 2) / alpha);
                g = std::min(255u, (g * 255 + alpha / 2) / alpha);
                b = std::min(255u, (b * 255 + alpha / 2) / alpha);
            }
            // The sample's column number, not x, picks the lane, so consecutive samples still
            // rotate through all four.
            auto* lane = &part[std::size_t((x / step) & 3) * 4];
            ++lane[0][r];
            ++lane[1][g];
            ++lane[2][b];
            // BT.601 luma rounded to the nearest level; for example, white gives (255000 + 500) /
            // 1000 = 255.
            ++lane[3][(299 * r + 587 * g + 114 * b + 500) / 1000];
        }
    }
    ShownHistograms result;
    for (std::size_t table = 0; table < part.size(); ++table) {
        for (std::size_t level = 0; level < 256; ++level) {
            result.channel[table % 4][level] += part[table][level];
        }
    }
    for (const uint64_t count : result.channel[ShownHistograms::LUMA]) {
        result.pixels += count;
    }
    return result;
}

}  // namespace

ShownHistograms shown_histograms(const QImage& preview, int step) {
    // A step below 1 is treated as 1, which samples every pixel.
    step = std::max(step, 1);
    if (preview.isNull()) {
        return {};
    }
    // A pixmap's own pixels (premultiplied, in the screen's ARGB words or in RGBA bytes) are read
    // as they are, without a copy.
    const QImage::Format format = preview.format();
    if (format == QImage::Format_ARGB32_Premultiplied || format == QImage::Format_ARGB32 ||
        format == QImage::Format_RGB32) {
        const bool premultiplied = format == QImage::Format_ARGB32_Premultiplied;
        const bool opaque = format == QImage::Format_RGB32;
        return count_shown(preview, step, premultiplied,
                           [opaque](const uint8_t* row, int x, unsigned& r, unsigned& g,
                                    unsigned& b, unsigned& a) {
                               const QRgb pixel = reinterpret_cast<const QRgb*>(row)[x];
                               r = unsigned(qRed(pixel));
                               g = unsigned(qGreen(pixel));
                               b = unsigned(qBlue(pixel));
                               a = opaque ? 255u : unsigned(qAlpha(pixel));
                           });
    }
    const bool premultiplied = format == QImage::Format_RGBA8888_Premultiplied;
    // Any other format is converted once to RGBA8888 (straight alpha); both RGBA formats are read
    // in place.
    const QImage source = premultiplied || format == QImage::Format_RGBA8888
                              ? preview
                              : preview.convertToFormat(QImage::Format_RGBA8888);
    return count_shown(
        source, step, premultiplied,
        [](const uint8_t* row, int x, unsigned& r, unsigned& g, unsigned& b, unsigned& a) {
            const uint8_t* in = row + 4 * x;
            r = in[0];
            g = in[1];
            b = in[2];
            a = in[3];
        });
}

int mean_luma_level(const RgbHistograms& histograms, const RgbLuts& applied) {
    // With no pixels there is nothing to average, and this also avoids a division by zero.
    if (histograms.pixels == 0) {
        return 0;
    }
    static constexpr uint64_t WEIGHTS[3] = {299, 587, 114};
    uint64_t sum = 0;  // sum over pixels of 299 R + 587 G + 114 B: at most 2.6e14 for 1 GiB
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 256; ++i) {
            // Each level's count is weighted by the level that the applied table maps it to.
            sum += WEIGHTS[c] * histograms.channel[c][i] * applied.channel[c][i];
        }
    }
    const uint64_t denominator = 1000 * histograms.pixels;
    // (2s + d) / (2d) rounds s / d half up; for example, s = 1500 with one pixel gives 4000 / 2000
    // = 2.
    return static_cast<int>((2 * sum + denominator) / (2 * denominator));
}

}  // namespace vexlora
