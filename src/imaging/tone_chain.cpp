#include "imaging/tone_chain.h"

#include <QtGlobal>
#include <algorithm>
#include <cstring>
#include <vector>

#include "imaging/levels.h"
#include "imaging/parallel_rows.h"
#include "imaging/rgb_only.h"
#include "imaging/vector_clones.h"
#include "imaging/working_image.h"

namespace vexlora {
namespace {

// A pixel as one little-endian word: R in the low byte (the byte order of RGBA8888).
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the packed loops assume little-endian words");

// The colour blend with a fixed-point factor: the same products as its table.
VEXLORA_VECTOR_CLONES
void colour_blend_row(uint8_t* row, int width, int32_t f) {
    auto* pixels = reinterpret_cast<uint32_t*>(row);
    for (int x = 0; x < width; ++x) {
        const uint32_t p = pixels[x];
        const int r = p & 255, g = (p >> 8) & 255, b = (p >> 16) & 255;
        const int grey = static_cast<int>((299u * r + 587u * g + 114u * b + 500u) / 1000u);
        const int nr = std::clamp(grey + fixed_product(f, r - grey), 0, 255);
        const int ng = std::clamp(grey + fixed_product(f, g - grey), 0, 255);
        const int nb = std::clamp(grey + fixed_product(f, b - grey), 0, 255);
        pixels[x] = static_cast<uint32_t>(nr | (ng << 8) | (nb << 16)) | (p & 0xFF000000u);
    }
}

VEXLORA_VECTOR_CLONES
void column_sums(const uint8_t* prev, const uint8_t* cur, const uint8_t* next, uint16_t* columns,
                 int n) {
    for (int i = 0; i < n; ++i) {
        columns[i] = static_cast<uint16_t>(prev[i] + cur[i] + next[i]);
    }
}

// The smoothing S / 13 of 1 1 1 / 1 5 1 / 1 1 1, rounded to the nearest level as (S + 6) / 13,
// then the blend of the centre with it, for every value but the first and last pixel's.
VEXLORA_VECTOR_CLONES
void sharpen_interior(const uint16_t* columns, const uint8_t* cur, uint8_t* out, int n, int32_t f) {
    for (int i = 4; i < n - 4; ++i) {
        const unsigned sum = columns[i - 4] + columns[i] + columns[i + 4] + 4u * cur[i];
        const int smooth = static_cast<int>((sum + 6u) / 13u);
        out[i] =
            static_cast<uint8_t>(std::clamp(smooth + fixed_product(f, cur[i] - smooth), 0, 255));
    }
}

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

    bool before_identity;
    bool after_channel_identity[3];

    // Tables, then the colour blend, of source row y into dst (alpha lanes left undefined).
    void colour_row(int y, uint8_t* dst) const {
        const uint8_t* in = in_bits + y * in_stride;
        if (before_identity) {
            if (dst != in) {  // written over its source, the row is already in place
                std::memcpy(dst, in, static_cast<size_t>(4) * width);
            }
        } else {
            const ChannelLut& lr = chain.before.channel[0];
            const ChannelLut& lg = chain.before.channel[1];
            const ChannelLut& lb = chain.before.channel[2];
            for (int x = 0; x < width; ++x) {
                dst[4 * x] = lr[in[4 * x]];
                dst[4 * x + 1] = lg[in[4 * x + 1]];
                dst[4 * x + 2] = lb[in[4 * x + 2]];
            }
        }
        if (!colour_active) {
            return;
        }
        if (!colour.has_fixed()) {
            for (int x = 0; x < width; ++x) {
                uint8_t* p = dst + 4 * x;
                const int grey = luma_level(p[0], p[1], p[2]);
                p[0] = colour(grey, p[0]);
                p[1] = colour(grey, p[1]);
                p[2] = colour(grey, p[2]);
            }
            return;
        }
        colour_blend_row(dst, width, colour.fixed());
    }

    // The final tables (channels whose table is the identity skipped) and alpha 255, in place.
    void finish(uint8_t* out) const {
        for (int c = 0; c < 3; ++c) {
            if (!after_channel_identity[c]) {
                const ChannelLut& lut = chain.after.channel[c];
                for (int x = 0; x < width; ++x) {
                    out[4 * x + c] = lut[out[4 * x + c]];
                }
            }
        }
        make_opaque_row(out, width);
    }

    // The sharpness blend for the middle row `cur` (edge pixels repeated), then finish().
    void sharpen_row(const uint8_t* prev, const uint8_t* cur, const uint8_t* next,
                     uint16_t* columns, uint8_t* out) const {
        const int n = 4 * width;
        column_sums(prev, cur, next, columns, n);
        const auto at_edge = [&](int i) {
            const int x = i / 4, c = i % 4;
            const int left = 4 * std::max(x - 1, 0) + c, right = 4 * std::min(x + 1, width - 1) + c;
            const int sum = columns[left] + columns[i] + columns[right];
            const int smooth = (sum + 4 * cur[i] + 6) / 13;
            out[i] = sharpness(smooth, cur[i]);
        };
        if (!sharpness.has_fixed() || width < 3) {
            for (int i = 0; i < n; ++i) {
                at_edge(i);
            }
        } else {
            const int32_t f = sharpness.fixed();
            for (int i = 0; i < 4; ++i) {
                at_edge(i);
                at_edge(n - 4 + i);
            }
            sharpen_interior(columns, cur, out, n, f);
        }
        finish(out);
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

bool is_identity(const RgbLuts& luts) {
    return vexlora::is_identity(luts.channel[0]) && vexlora::is_identity(luts.channel[1]) &&
           vexlora::is_identity(luts.channel[2]);
}

// Writes the chain of `source` into `out` (of the same size), which may be the source's own
// pixels where the chain has no sharpness, since then each pixel is read before it is written.
void run_tone_chain(const QImage& source, const ToneChain& chain, uint8_t* out,
                    qsizetype out_stride) {
    const Kernel kernel{
        source.constBits(),
        source.bytesPerLine(),
        out,
        out_stride,
        source.width(),
        source.height(),
        chain,
        chain.colour != 1.0,
        chain.sharpness != 1.0,
        BlendTable(chain.colour),
        BlendTable(chain.sharpness),
        is_identity(chain.before),
        {vexlora::is_identity(chain.after.channel[0]), vexlora::is_identity(chain.after.channel[1]),
         vexlora::is_identity(chain.after.channel[2])}};
    parallel_rows(source.height(),
                  [&kernel](int first, int end) { kernel.run_stripe(first, end); });
}

}  // namespace

void render_tone_chain(const QImage& image, const ToneChain& chain, QImage& target) {
    const QImage source = to_working_image(image);
    if (target.isNull() || target.size() != source.size() || target.format() != WORKING_FORMAT ||
        !target.isDetached() || target.constBits() == source.constBits()) {
        target = allocate_working_image(source.width(), source.height());
    }
    run_tone_chain(source, chain, target.bits(), target.bytesPerLine());
}

QImage apply_tone_chain_over(const QImage& dropped, const ToneChain& chain) {
    if (chain.sharpness != 1.0 || dropped.format() != WORKING_FORMAT || !dropped.isDetached()) {
        return apply_tone_chain(dropped, chain);
    }
    // The caller's image, which it drops, holds the only other reference: writing through it
    // (instead of detaching, which would copy) changes nothing anyone keeps.
    QImage result = dropped;
    run_tone_chain(result, chain, const_cast<uint8_t*>(result.constBits()), result.bytesPerLine());
    return result;
}

QImage apply_tone_chain(const QImage& source, const ToneChain& chain) {
    QImage result;
    render_tone_chain(source, chain, result);
    return result;
}

}  // namespace vexlora
