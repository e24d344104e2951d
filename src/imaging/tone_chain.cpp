#include "imaging/tone_chain.h"

#include <algorithm>
#include <vector>

#include "imaging/levels.h"
#include "imaging/parallel_rows.h"
#include "imaging/working_image.h"

namespace vexlora {
namespace {

struct Kernel {
    const uint8_t* in_bits;
    qsizetype in_stride;
    uint8_t* out_bits;
    qsizetype out_stride;
    int width;
    int height;
    const ToneChain& chain;
    bool colour_active;
    bool sharpness_active;
    BlendTable colour;
    BlendTable sharpness;

    // Tables, then the colour blend, of source row y into dst (alpha left out).
    void colour_row(int y, uint8_t* dst) const {
        const uint8_t* in = in_bits + y * in_stride;
        const ChannelLut& lr = chain.before.channel[0];
        const ChannelLut& lg = chain.before.channel[1];
        const ChannelLut& lb = chain.before.channel[2];
        for (int x = 0; x < width; ++x) {
            const int r = lr[in[4 * x]], g = lg[in[4 * x + 1]], b = lb[in[4 * x + 2]];
            if (colour_active) {
                const int grey = luma_level(r, g, b);
                dst[4 * x] = colour(grey, r);
                dst[4 * x + 1] = colour(grey, g);
                dst[4 * x + 2] = colour(grey, b);
            } else {
                dst[4 * x] = static_cast<uint8_t>(r);
                dst[4 * x + 1] = static_cast<uint8_t>(g);
                dst[4 * x + 2] = static_cast<uint8_t>(b);
            }
        }
    }

    void finish(uint8_t* out) const {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < 3; ++c) {
                out[4 * x + c] = chain.after.channel[c][out[4 * x + c]];
            }
            out[4 * x + 3] = 255;
        }
    }

    // The smoothing S / 13 of 1 1 1 / 1 5 1 / 1 1 1 (edge pixels repeated), rounded, then the
    // sharpness blend and the final tables, for the middle row `cur`.
    void sharpen_row(const uint8_t* prev, const uint8_t* cur, const uint8_t* next,
                     uint16_t* columns, uint8_t* out) const {
        const int n = 4 * width;
        for (int i = 0; i < n; ++i) {
            columns[i] = static_cast<uint16_t>(prev[i] + cur[i] + next[i]);
        }
        for (int x = 0; x < width; ++x) {
            const int left = 4 * std::max(x - 1, 0);
            const int right = 4 * std::min(x + 1, width - 1);
            for (int c = 0; c < 3; ++c) {
                const int i = 4 * x + c;
                const int sum = columns[left + c] + columns[i] + columns[right + c] + 4 * cur[i];
                const int smooth = (sum + 6) / 13;
                out[i] = chain.after.channel[c][sharpness(smooth, cur[i])];
            }
            out[4 * x + 3] = 255;
        }
    }

    void run_stripe(int first, int end) const {
        if (!sharpness_active) {
            for (int y = first; y < end; ++y) {
                uint8_t* out = out_bits + y * out_stride;
                colour_row(y, out);
                finish(out);
            }
            return;
        }
        const size_t n = static_cast<size_t>(4) * width;
        std::vector<uint8_t> rows(3 * n);
        std::vector<uint16_t> columns(n);
        uint8_t* ring[3] = {rows.data(), rows.data() + n, rows.data() + 2 * n};
        colour_row(std::max(first - 1, 0), ring[0]);
        colour_row(first, ring[1]);
        for (int y = first; y < end; ++y) {
            colour_row(std::min(y + 1, height - 1), ring[2]);
            sharpen_row(ring[0], ring[1], ring[2], columns.data(), out_bits + y * out_stride);
            std::rotate(ring, ring + 1, ring + 3);
        }
    }
};

}  // namespace

void render_tone_chain(const QImage& image, const ToneChain& chain, QImage& target) {
    const QImage source = to_working_image(image);
    if (target.isNull() || target.size() != source.size() || target.format() != WORKING_FORMAT ||
        !target.isDetached() || target.constBits() == source.constBits()) {
        target = allocate_working_image(source.width(), source.height());
    }
    const Kernel kernel{source.constBits(),
                        source.bytesPerLine(),
                        target.bits(),
                        target.bytesPerLine(),
                        source.width(),
                        source.height(),
                        chain,
                        chain.colour != 1.0,
                        chain.sharpness != 1.0,
                        BlendTable(chain.colour),
                        BlendTable(chain.sharpness)};
    parallel_rows(source.height(),
                  [&kernel](int first, int end) { kernel.run_stripe(first, end); });
}

QImage apply_tone_chain(const QImage& source, const ToneChain& chain) {
    QImage result;
    render_tone_chain(source, chain, result);
    return result;
}

}  // namespace vexlora
